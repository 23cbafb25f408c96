#include "shell/ui/AppColors.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(AppColorsTest, HoldsTheLightAndDarkValues)
{
    struct Case
    {
        const char* what;
        QColor light;
        QColor dark;
    };
    const AppColors& l = AppColors::light();
    const AppColors& d = AppColors::dark();
    const Case cases[] = {
        {"empty fill", l.forStatus(TableStatus::empty).fill, d.forStatus(TableStatus::empty).fill},
        {"occupied border", l.forStatus(TableStatus::occupied).border,
         d.forStatus(TableStatus::occupied).border},
        {"bill foreground", l.forStatus(TableStatus::billRequested).foreground,
         d.forStatus(TableStatus::billRequested).foreground},
        {"reserved fill", l.forStatus(TableStatus::reserved).fill, d.forStatus(TableStatus::reserved).fill},
        {"accent", l.accent, d.accent},
        {"subtleSurface", l.subtleSurface, d.subtleSurface},
    };
    const std::pair<const char*, const char*> expected[] = {
        {"#e2e8f0", "#243142"}, {"#86efac", "#1f5a36"}, {"#b91c1c", "#f87171"},
        {"#fef9c3", "#3a3110"}, {"#7367f0", "#8f86f5"}, {"#f1f5f9", "#223040"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(cases[i].light.name(), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(cases[i].dark.name(), QString::fromLatin1(expected[i].second));
    }
}

TEST(AppColorsTest, InterpolatesEveryColourBetweenTheThemes)
{
    const AppColors& l = AppColors::light();
    const AppColors& d = AppColors::dark();
    EXPECT_EQ(l.lerp(&d, 0.0), l);
    EXPECT_EQ(l.lerp(&d, 1.0), d);
    EXPECT_EQ(l.lerp(nullptr, 0.5), l);
    const AppColors half = l.lerp(&d, 0.5);
    // #E2E8F0 to #243142, red channel 0xE2 -> 0x24: half way is 0x83.
    EXPECT_NEAR(half.forStatus(TableStatus::empty).fill.red(), 0x83, 1);
    EXPECT_NEAR(half.muted.blue(), (0x8B + 0xB8) / 2, 1);
}

TEST(AppColorsTest, WidgetsGetTheColoursOfTheirView)
{
    QWidget view;
    auto* child = new QWidget(&view);
    view.setProperty(AppColors::contextProperty, true);
    EXPECT_EQ(appColorsOf(child), AppColors::dark());
    view.setProperty(AppColors::contextProperty, false);
    EXPECT_EQ(appColorsOf(child), AppColors::light());
}
