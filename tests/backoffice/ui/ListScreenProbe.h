#pragma once

// What the back-office list screens' tests read off the window: a shown row by its title, its
// subtitle, the notice at the bottom, and the press on a row's delete button confirmed.
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/UiTestWindow.h"

#include <QLineEdit>

inline SettingsListRow* shownRow(const QWidget* root, const QString& title)
{
    for (SettingsListRow* each : root->findChildren<SettingsListRow*>()) {
        if (each->isVisible() && each->title() == title)
            return each;
    }
    return nullptr;
}

// The subtitle of the shown row with this title; empty while no such row is shown (a live list
// rebuilds its rows when its query runs again).
inline QString shownSubtitle(const QWidget* root, const QString& title)
{
    const SettingsListRow* row = shownRow(root, title);
    return row ? row->subtitle() : QString();
}

// Clears a list's search field and types the new search, as a user does.
inline void replaceSearchText(QLineEdit* input, const QString& text)
{
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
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
