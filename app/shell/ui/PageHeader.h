#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class ElidedLabel;
class FlowLayout;
class QBoxLayout;

// The head of a page: the title (small headline, one line) with the muted subtitle below it, and
// the header actions. From 600 wide the actions follow the title on its line; narrower, they wrap
// below it after 12 px.
// Keys: "pageTitle", "pageSubtitle".
class PageHeader final : public QWidget
{
    Q_OBJECT

public:
    PageHeader(const QString& title,
               const std::optional<QString>& subtitle,
               const QList<QWidget*>& actions,
               QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    [[nodiscard]] bool actionsBesideTitle() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool beside);

    QWidget* m_titleBlock;
    QWidget* m_actions = nullptr;
    QBoxLayout* m_layout;
    bool m_beside = true;
};
