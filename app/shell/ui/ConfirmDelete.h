#pragma once

#include "shell/ui/IconButton.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// Asks whether the named item may be deleted: "Are you sure you want to delete?", the name in
// double quotes followed by " will be permanently deleted.", with "Cancel" and "Delete" (error
// coloured). True only for "Delete"; a press outside counts as no.
// Keys: "confirmDeleteCancel", "confirmDeleteConfirm".
[[nodiscard]] QCoro::Task<bool> confirmDelete(QWidget* context, QString itemName);

// The list row's trash button (a 22 px icon on a 36 px square): asks confirmDelete with the item's
// name and, only on yes, runs the delete action.
class DeleteButton final : public IconButton
{
    Q_OBJECT

public:
    DeleteButton(QString itemName,
                 std::function<QCoro::Task<void>()> deleteAction,
                 QWidget* parent = nullptr);

    // Points the button at another item, for a list row shown again for it.
    void setItem(QString itemName, std::function<QCoro::Task<void>()> deleteAction);

    [[nodiscard]] QSize sizeHint() const override { return QSize(36, 36); }

private:
    QCoro::Task<void> askAndDelete();

    QString m_itemName;
    std::function<QCoro::Task<void>()> m_deleteAction;
};
