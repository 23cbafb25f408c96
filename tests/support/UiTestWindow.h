#pragma once

// A window for widget tests: a theme and a UI language in force, overlays (side panels, dialogs,
// notices) opening over it, and animations off so every state is drawn at once. Offscreen.
#include "core/enums/AppLanguage.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/Animations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/KeyedRegions.h"
#include "shell/ui/ModalOverlay.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <type_traits>
#include <utility>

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

// The visible view under `root` that draws a part with this key itself (a tile of a painted
// grid), and where; null when none does.
inline std::pair<QWidget*, QRect> findKeyedRegion(const QObject* root, const QString& key)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (auto* regions = dynamic_cast<const KeyedRegions*>(widget); regions && widget->isVisible()) {
            // A part counts once its view has been laid out around it.
            if (const std::optional<QRect> region = regions->keyedRegion(key);
                region && widget->rect().contains(region->center()))
                return {widget, *region};
        }
    }
    return {nullptr, {}};
}

// The name assistive tools give the part a view draws under this key (a painted tab's label), or
// empty when no visible view draws it.
inline QString keyedPartName(const QObject* root, const QString& key)
{
    UiTestWindow::settle();
    const auto [view, region] = findKeyedRegion(root, key);
    QAccessibleInterface* parts = view ? QAccessible::queryAccessibleInterface(view) : nullptr;
    const QPoint centre = view ? view->mapToGlobal(region.center()) : QPoint();
    QAccessibleInterface* part = parts ? parts->childAt(centre.x(), centre.y()) : nullptr;
    return part ? part->text(QAccessible::Name) : QString();
}

// The visible descendant of `root` with this key, or null. Asked for a plain widget, a part a
// view draws itself under that key counts too: the view that draws it is returned.
template <typename T = QWidget> T* findVisible(const QObject* root, const QString& key)
{
    UiTestWindow::settle();
    for (T* child : root->findChildren<T*>(key)) {
        if (auto* widget = qobject_cast<QWidget*>(child); !widget || widget->isVisible())
            return child;
    }
    if constexpr (std::is_same_v<T, QWidget>)
        return findKeyedRegion(root, key).first;
    return nullptr;
}

// Clicks the visible widget with this key under `root`, or the middle of a part a view draws
// under that key; fails the test when there is none.
inline void clickKey(const QObject* root, const QString& key)
{
    UiTestWindow::settle();
    QWidget* widget = nullptr;
    for (QWidget* child : root->findChildren<QWidget*>(key)) {
        if (child->isVisible()) {
            widget = child;
            break;
        }
    }
    if (widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return;
    }
    const auto [view, region] = findKeyedRegion(root, key);
    ASSERT_TRUE(view) << "no visible widget " << key.toStdString();
    QTest::mouseClick(view, Qt::LeftButton, {}, region.center());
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
