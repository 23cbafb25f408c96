#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>

class ElidedLabel;

// A row of a back-office list: a leading view, the title over a muted subtitle (each cut with an
// ellipsis when too long), and trailing views (badge, price, delete button). Tapping the row
// anywhere but on a trailing button opens its item.
// Keys: the row's own, "rowTitle", "rowSubtitle".
class SettingsListRow final : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsListRow(const QString& key,
                    QWidget* leading,
                    const QString& title,
                    const QString& subtitle,
                    const QList<QWidget*>& trailing,
                    QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
};
