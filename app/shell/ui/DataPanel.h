#pragma once

#include <QFrame>
#include <QList>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// A raised card: an optional title row (the title in the medium title style, then the header
// actions) over a divider, the body, and an optional pagination bar at its foot. When the card's
// height is bounded (the last section of a wide page), the body takes the remaining height and,
// with the scroll flag, scrolls inside it; unbounded, the card takes the body's natural height,
// and when it is made to fill the page's height beyond that, the body takes the extra height (the
// title row keeps its own).
class DataPanel final : public QFrame
{
    Q_OBJECT

public:
    DataPanel(const std::optional<QString>& title,
              const QList<QWidget*>& headerActions,
              QWidget* body,
              QWidget* paginationBar,
              bool scroll,
              QWidget* parent = nullptr);

    // Replaces the body (the old one is deleted).
    void setBody(QWidget* body);
    [[nodiscard]] QWidget* body() const { return m_body; }
    void setBounded(bool bounded);
    [[nodiscard]] bool isBounded() const { return m_bounded; }
    // Unbounded, yet at least as tall as the rest of a wide page (its last section grows).
    void setFillsPage(bool fills);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitBody();

    QVBoxLayout* m_layout;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    int m_bodyIndex = 0;
    bool m_bounded = false;
    bool m_fillsPage = false;
};
