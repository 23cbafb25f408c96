#pragma once

// What the back-office list screens' tests read off the window: a shown row by its title, the
// notice at the bottom, and the press on a row's delete button confirmed.
#include "backoffice/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/UiTestWindow.h"

inline SettingsListRow* shownRow(const QWidget* root, const QString& title)
{
    for (SettingsListRow* each : root->findChildren<SettingsListRow*>()) {
        if (each->isVisible() && each->title() == title)
            return each;
    }
    return nullptr;
}

inline QString shownNotice(const QWidget* root)
{
    return SnackBar::current(root) ? SnackBar::current(root)->message() : QString();
}

// Presses the row's delete button and confirms.
inline void deleteShownRow(const QWidget* root, const QString& title)
{
    SettingsListRow* row = shownRow(root, title);
    ASSERT_TRUE(row) << title.toStdString();
    QTest::mouseClick(row->findChild<QWidget*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    clickKey(root, QStringLiteral("confirmDeleteConfirm"));
}
