#pragma once

// A window for widget tests: a theme and a UI language in force, overlays (side panels, dialogs,
// notices) opening over it, and animations off so every state is drawn at once. Offscreen.
#include "core/enums/AppLanguage.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ModalOverlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

class UiTestWindow : public QWidget
{
public:
    explicit UiTestWindow(AppLanguage language = AppLanguage::en,
                          bool dark = false,
                          QSize size = QSize(1280, 800))
    {
        setAnimationsEnabled(false);
        (dark ? AppTheme::dark() : AppTheme::light()).apply();
        setProperty(AppColors::contextProperty, dark);
        setProperty(AppLocalizations::contextProperty, enumCode(language));
        qApp->setProperty(AppLocalizations::contextProperty, enumCode(language));
        setProperty(ModalOverlay::hostProperty, true);
        resize(size);
        show();
        // Focus moves between fields only in the active window.
        QApplication::setActiveWindow(this);
        settle();
    }

    // Lets queued work run: widgets added to a shown view appear once the event loop has turned.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// The visible descendant of `root` with this key, or null.
template <typename T = QWidget> T* findVisible(const QObject* root, const QString& key)
{
    UiTestWindow::settle();
    for (T* child : root->findChildren<T*>(key)) {
        if (auto* widget = qobject_cast<QWidget*>(child); !widget || widget->isVisible())
            return child;
    }
    return nullptr;
}

// Clicks the visible widget with this key under `root`; fails the test when there is none.
inline void clickKey(const QObject* root, const QString& key)
{
    UiTestWindow::settle();
    QWidget* widget = findVisible(root, key);
    ASSERT_TRUE(widget) << "no visible widget " << key.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Types the PIN into the visible PIN entry with this key and presses Enter.
inline void typePinInto(const QObject* root, const QString& entryKey, const QString& pin)
{
    QWidget* entry = findVisible(root, entryKey);
    ASSERT_TRUE(entry) << "no PIN entry " << entryKey.toStdString();
    QTest::keyClicks(entry, pin);
    QTest::keyClick(entry, Qt::Key_Return);
}

// The text of the visible label with this key; empty when there is none.
inline QString visibleText(const QObject* root, const QString& labelKey)
{
    QLabel* label = findVisible<QLabel>(root, labelKey);
    return label ? label->text() : QString();
}
