#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class PageHeader;
class QScrollArea;
class QVBoxLayout;

// The frame of a page: the header (title, subtitle, header actions) and the sections. Wide from
// 960 on: outer inset 24 and 24 between sections, and the last section fills the rest of the
// window height (at least 360), so a list panel scrolls inside itself while the page does not;
// with grow-last that height is only its minimum. Narrower: inset 16, the sections follow each
// other in one scrolling column at their natural height.
class PageLayout final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int wideFrom = 960;

    struct Options
    {
        QString title;
        std::optional<QString> subtitle;
        QList<QWidget*> headerActions;
        QList<QWidget*> sections;
        int lastSectionMinHeight = 360;
        bool growLast = false;
    };

    explicit PageLayout(Options options, QWidget* parent = nullptr);

    [[nodiscard]] PageHeader* header() const { return m_header; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] const QList<QWidget*>& sections() const { return m_sections; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    PageHeader* m_header;
    QList<QWidget*> m_sections;
    int m_lastMinHeight;
    bool m_growLast;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    bool m_wide = false;
    bool m_arranging = false;
};
