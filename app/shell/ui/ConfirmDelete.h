#pragma once

#include <QCoroTask>
#include <QString>
#include <QToolButton>

#include <functional>

// Asks whether the named item may be deleted: "Are you sure you want to delete?", the name in
// double quotes followed by " will be permanently deleted.", with "Cancel" and "Delete" (error
// coloured). True only for "Delete"; a press outside counts as no.
// Keys: "confirmDeleteCancel", "confirmDeleteConfirm".
[[nodiscard]] QCoro::Task<bool> confirmDelete(QWidget* context, QString itemName);

// The list row's trash button: asks confirmDelete with the item's name and, only on yes, runs
// the delete action. A list page shows one per row, so it paints itself (its icon, the raised
// surface while hovered or pressed, a ring while it has the keyboard's focus) rather than through
// the style sheet; its size is the tool button's.
class DeleteButton final : public QToolButton
{
    Q_OBJECT

public:
    DeleteButton(QString itemName,
                 std::function<QCoro::Task<void>()> deleteAction,
                 QWidget* parent = nullptr);

    // Points the button at another item, for a list row shown again for it.
    void setItem(QString itemName, std::function<QCoro::Task<void>()> deleteAction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QCoro::Task<void> askAndDelete();

    QString m_itemName;
    std::function<QCoro::Task<void>()> m_deleteAction;
    bool m_keyboardFocus = false;
};
