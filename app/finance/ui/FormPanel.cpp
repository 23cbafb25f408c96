/*
 * Closes the panel around a form and handles the form's error line, which starts hidden and shows
 * only while it has text.
 */
#include "finance/ui/FormPanel.h"

#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QLabel>

void closePanelOf(QWidget* widget)
{
    // Starts at the widget itself and stops at the nearest dialog; null or no dialog does nothing.
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* dialog = qobject_cast<AppDialog*>(at)) {
            dialog->dismiss();
            return;
        }
    }
}

QLabel* makeFormError(const QString& key, QWidget* parent)
{
    QLabel* error = makeLabel(QString(), TextStyle::bodySmall, parent);
    error->setObjectName(key);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: %1").arg(AppTheme::of(parent).error().name()));
    error->hide();
    return error;
}

void showFormError(QLabel* error, const QString& text)
{
    // The label may be gone after an awaited save.
    if (!error)
        return;
    error->setText(text);
    error->setVisible(!text.isEmpty());
}
