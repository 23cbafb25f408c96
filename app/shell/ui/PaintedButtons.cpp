/*
 * Finds painted buttons by point or key, and presents them to assistive tools as children of the
 * view that draws them. Qt asks the factory for a view's interface; that interface makes a child
 * for a button when first asked and registers it with QAccessible. A child holds only the view and
 * an index, and asks the view for name, rectangle and state each time, so changes show without any
 * notice to it.
 */
#include "shell/ui/PaintedButtons.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

// Buttons are tried in index order, so where rectangles overlap the lowest index wins.
qsizetype PaintedButtons::buttonAt(QPoint point) const
{
    for (qsizetype i = 0; i < buttonCount(); ++i) {
        if (buttonRect(i).contains(point))
            return i;
    }
    return -1;
}

std::optional<QRect> PaintedButtons::keyedRegion(const QString& key) const
{
    for (qsizetype i = 0; i < buttonCount(); ++i) {
        if (buttonKey(i) == key)
            return buttonRect(i);
    }
    return std::nullopt;
}

namespace {

// PaintedButtons is not a QWidget but a second base beside it, so getting from one to the other
// takes a dynamic_cast. The result is null for a view that is no PaintedButtons.
PaintedButtons* paintedButtonsOf(QWidget* view) { return dynamic_cast<PaintedButtons*>(view); }

class PaintedButtonAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedButtonAccessible(QWidget* view, qsizetype index)
        : m_view(view)
        , m_index(index)
    {
    }

    [[nodiscard]] bool isValid() const override
    {
        // A tool may keep this interface after the view is gone or shows fewer buttons. The
        // QPointer turns null in the first case and the index check catches the second; the
        // methods that ask the view about this button test this first.
        return m_view && m_index < paintedButtonsOf(m_view)->buttonCount();
    }
    // A painted button has no QObject behind it, which is why its interface is registered by hand
    // and found by id.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return m_view ? m_view->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return paintedButtonsOf(m_view)->buttonName(m_index);
        if (kind == QAccessible::Description)
            return paintedButtonsOf(m_view)->buttonDescription(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect frame = paintedButtonsOf(m_view)->buttonRect(m_index);
        // The view gives the rectangle in its own coordinates, while accessibility works in screen
        // coordinates.
        return {m_view->mapToGlobal(frame.topLeft()), frame.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.invisible = !m_view || !m_view->isVisible();
        if (isValid()) {
            const PaintedButtons* buttons = paintedButtonsOf(m_view);
            // The view remembers its focused button even while the focus is elsewhere, so both
            // conditions are needed.
            state.focused = m_view->hasFocus() && buttons->focusedButton() == m_index;
            state.checked = buttons->buttonSelected(m_index);
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, so its address differs from
        // this, and a void pointer cannot correct that later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Takes the same path as a mouse or key press, so the view reacts alike to all of them.
        if (name == pressAction() && isValid())
            paintedButtonsOf(m_view)->pressButton(m_index);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_view;
    qsizetype m_index;
};

class PaintedButtonsAccessible final : public QAccessibleWidget
{
public:
    PaintedButtonsAccessible(QWidget* view, QAccessible::Role role)
        : QAccessibleWidget(view, role)
    {
    }
    // The children belong to QAccessible's registry and would outlive this object otherwise. Only
    // the stored ids are used, not the view, which may already be going away.
    ~PaintedButtonsAccessible() override { forget(0); }

    [[nodiscard]] int childCount() const override { return int(buttons()->buttonCount()); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A changed count discards all children: going from 4 buttons to 6 deletes those made so
        // far and leaves six zero ids to fill on demand. With an unchanged count they stay, since
        // they read the view by index. After this, the index checked above is also valid in
        // m_children.
        if (m_children.size() != buttons()->buttonCount())
            forget(buttons()->buttonCount());
        QAccessible::Id& id = m_children[index];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new PaintedButtonAccessible(widget(), index));
        return QAccessible::accessibleInterface(id);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            // An id of 0 marks a child not made yet, which no caller can be holding.
            if (m_children[i] && QAccessible::accessibleInterface(m_children[i]) == child)
                return int(i);
        }
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const qsizetype index = buttons()->buttonAt(widget()->mapFromGlobal(QPoint(x, y)));
        // A point between the buttons has no child.
        return index < 0 ? nullptr : child(int(index));
    }

private:
    [[nodiscard]] PaintedButtons* buttons() const { return paintedButtonsOf(widget()); }
    // Drops the buttons' interfaces: the view shows another set of buttons.
    void forget(qsizetype size) const
    {
        for (const QAccessible::Id id : std::as_const(m_children)) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        // The list is mutable because Qt's child() is const, yet creates and drops children.
        m_children = QList<QAccessible::Id>(size, 0);
    }

    mutable QList<QAccessible::Id> m_children;
};

QAccessibleInterface* paintedButtonsFactory(const QString&, QObject* object)
{
    auto* view = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    // Null tells Qt that this factory does not handle the object, so ordinary widgets get their
    // interface elsewhere.
    if (PaintedButtons* buttons = view ? paintedButtonsOf(view) : nullptr)
        return new PaintedButtonsAccessible(view, buttons->buttonsRole());
    return nullptr;
}

} // namespace

void installPaintedButtonsAccessibility()
{
    // A static local is initialised once, so each PaintedButtonRow constructor can call this and
    // the factory is still installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(paintedButtonsFactory);
        return true;
    }();
    (void)installed;
}
