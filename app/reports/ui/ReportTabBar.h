#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QAbstractButton;

// The tabs of the reports screen: a pill-shaped track in the subtle surface colour holding the
// tabs side by side (wrapping when the width runs out); the selected tab is raised on the surface
// with its label in the primary colour. A tap reports its value, also for the selected tab.
// Keys: each tab "tab-" + its value.
class ReportTabBar final : public QFrame
{
    Q_OBJECT

public:
    ReportTabBar(const QList<std::pair<QString, QString>>& items, // value, label
                 const QString& selected,
                 std::function<void(const QString& value)> onChange,
                 QWidget* parent = nullptr);

    [[nodiscard]] const QString& selected() const { return m_selected; }
    void setSelected(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<std::pair<QString, QAbstractButton*>> m_tabs;
    QString m_selected;
};
