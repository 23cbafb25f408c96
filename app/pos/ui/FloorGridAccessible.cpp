/*
 * Describes a floor grid to assistive tools as a list with one button for each tile. The factory
 * makes a GridAccessible for a FloorGrid, which creates a TileAccessible when a child is first
 * asked for and keeps only its registered id. Neither copies the faces: names, places and presses
 * are looked up in the grid at the time of the call. Installing the factory has to come before a
 * grid's interface is first queried.
 */
#include "pos/ui/FloorGridAccessible.h"

#include "pos/ui/FloorGrid.h"
#include "pos/ui/TableStatusChip.h"
#include "shell/AppLocalizations.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace {

// Stands for a position in the grid, not for a table: after new faces arrive, the same object
// speaks for whatever tile now has its index. Tiles are not QObjects, so object() is null and the
// link to the grid is the guarded pointer.
class TileAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TileAccessible(FloorGrid* grid, int index)
        : m_grid(grid)
        , m_index(index)
    {
    }

    // False once the grid is destroyed or has fewer tiles than this index needs; text, rect and
    // doAction test it before touching a face.
    [[nodiscard]] bool isValid() const override { return m_grid && m_index < m_grid->tiles().size(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return m_grid ? m_grid->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const TableTileFace& face = m_grid->tiles().at(m_index);
        if (kind == QAccessible::Name)
            return face.name;
        if (kind != QAccessible::Description)
            return {};
        QStringList parts{TableStatusChip::label(face.status, AppLocalizations::of(m_grid).isTurkish())};
        parts << face.details << face.caption + QLatin1Char(' ') + face.value;
        if (!face.ticketsNotice.isEmpty())
            parts << face.ticketsNotice;
        return parts.join(QStringLiteral(", "));
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        // tileRect is in the grid's own coordinates, while assistive tools expect screen
        // coordinates.
        const QRect frame = m_grid->tileRect(m_index);
        return {m_grid->mapToGlobal(frame.topLeft()), frame.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.invisible = !m_grid || !m_grid->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches doAction only through this cast. The explicit static_cast matters, because
        // the action interface is a second base with its own address inside the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            m_grid->activate(m_index);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<FloorGrid> m_grid;
    int m_index;
};

class GridAccessible final : public QAccessibleWidget
{
public:
    explicit GridAccessible(FloorGrid* grid)
        : QAccessibleWidget(grid, QAccessible::List)
    {
    }
    // The tile interfaces are registered with QAccessible under their ids, so they have to be
    // deleted there when the list goes.
    ~GridAccessible() override { forget(0); }

    [[nodiscard]] int childCount() const override { return int(grid()->tiles().size()); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Only the count is compared. Another set of the same size keeps its interfaces, which
        // works because each reads its face by index.
        if (m_children.size() != grid()->tiles().size())
            forget(grid()->tiles().size());
        // An id of 0 marks a tile nobody has asked for yet. Registering hands the new interface to
        // QAccessible, and the id finds it again.
        QAccessible::Id& id = m_children[index];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TileAccessible(grid(), index));
        return QAccessible::accessibleInterface(id);
    }
    // Looks only through interfaces already made, so a search creates none; an unknown child gives
    // -1.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            if (m_children[i] && QAccessible::accessibleInterface(m_children[i]) == child)
                return int(i);
        }
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const qsizetype index = grid()->tileAt(grid()->mapFromGlobal(QPoint(x, y)));
        // A point in a gap or below the last tile has no child.
        return index < 0 ? nullptr : child(int(index));
    }

private:
    [[nodiscard]] FloorGrid* grid() const { return static_cast<FloorGrid*>(widget()); }
    // Drops the tiles' interfaces: the grid shows another set of tables.
    void forget(qsizetype size) const
    {
        // Deletes before the list is replaced, as the ids are the only way back to the interfaces.
        // The new list starts with zeros, so children are made again on demand.
        for (const QAccessible::Id id : std::as_const(m_children)) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        m_children = QList<QAccessible::Id>(size, 0);
    }

    mutable QList<QAccessible::Id> m_children;
};

// Qt offers each factory the class name and the object; returning null leaves other classes to
// other factories. The name test is what allows the static_cast.
QAccessibleInterface* floorGridFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("FloorGrid") && object && object->isWidgetType())
        return new GridAccessible(static_cast<FloorGrid*>(object));
    return nullptr;
}

} // namespace

void installFloorGridAccessibility()
{
    // The initialiser of a local static runs once, so further calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(floorGridFactory);
        return true;
    }();
    (void)installed;
}
