/*
 * Places an optional side panel next to a page body when the window is wide enough. Whoever fills
 * the `side` callback of the provided FloorPanels supplies the panel; withFloorSidePanel calls it
 * and wraps both widgets in a FloorBodyRow, which shows or hides the column on each of its
 * resizes.
 */
#include "shell/ui/FloorPanels.h"

#include "shell/ProviderContainer.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

const Provider<FloorPanels> floorPanelsProvider{
    "floorPanelsProvider", [](ProviderContainer&) { return std::make_shared<FloorPanels>(); }};

namespace {

constexpr int sideWidth = 320;
constexpr int sideFromWindowWidth = 1280;

// The body and the panel's column; the column follows the window's width.
class FloorBodyRow final : public QWidget
{
public:
    FloorBodyRow(QWidget* body, QWidget* panel, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(body, 1);
        m_side = new QWidget(this);
        m_side->setObjectName(QStringLiteral("floor-side-panel"));
        m_side->setFixedWidth(sideWidth);
        auto* column = new QVBoxLayout(m_side);
        column->setContentsMargins(0, 0, 0, 16);
        panel->setParent(m_side);
        column->addWidget(panel);
        row->addWidget(m_side);
        // Stays hidden until the first resize event has compared the window's width with the
        // limit.
        m_side->hide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A window 1279 wide hides the column and one 1280 wide shows it; the panel is kept either
        // way, so it isn't built again.
        m_side->setVisible(window()->width() >= sideFromWindowWidth);
    }

private:
    QWidget* m_side;
};

} // namespace

// Without a side callback the body comes back as it is, not reparented; otherwise the row becomes
// its parent. Callers must place the returned widget, not the body they passed in.
QWidget* withFloorSidePanel(const FloorPanels& panels, QWidget* body, QWidget* parent)
{
    if (!panels.side)
        return body;
    return new FloorBodyRow(body, panels.side(parent), parent);
}
