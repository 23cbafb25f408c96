// The login, the signed-in shell and the component gallery at the widths around each breakpoint,
// in both themes and both languages. Every combination is laid out and drawn; with the
// environment variable BREVANO_SCREENSHOTS naming a folder, the pictures are kept there as
// <screen>-<theme>-<language>-<width>.png. The suite draws with pinned fonts, so the pictures
// stay the same from run to run.
#include "shell/root/AppPages.h"
#include "shell/root/AppView.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppShell.h"
#include "support/SeededScope.h"
#include "support/TestPaths.h"
#include "support/UiTestWindow.h"

#include <QDir>
#include <QFontInfo>
#include <QStackedWidget>

namespace {

// Set before main, and so before the fonts are first read: this suite draws with Inter and, for
// what Inter lacks, DejaVu only.
const bool fontsPinned = [] {
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE",
                sourcePath(QStringLiteral("tests/shell/root/fixtures/fonts.conf")).toLocal8Bit());
    return true;
}();

const int widths[] = {599, 600, 959, 960, 1279, 1280};

struct Shot
{
    const char* screen;
    std::function<void(SeededScope&, AppRouter&)> arrange;
};

} // namespace

TEST(ScreenshotsTest, LoginShellAndGalleryAtEveryBreakpointInBothThemesAndLanguages)
{
    ASSERT_TRUE(fontsPinned);
    const QString folder = qEnvironmentVariable("BREVANO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const Shot shots[] = {
        {"login",
         [](SeededScope&, AppRouter& router) { EXPECT_EQ(router.location(), QStringLiteral("/login")); }},
        {"shell",
         [](SeededScope& scope, AppRouter& router) {
             scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
             router.go(QStringLiteral("/reports"));
         }},
        {"gallery", [](SeededScope&, AppRouter& router) { router.go(QStringLiteral("/settings/design")); }},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const char* language : {"tr", "en"}) {
            SeededScope scope;
            scope.prefs().setString(QStringLiteral("device.themeMode"), QString::fromLatin1(theme));
            scope.prefs().setString(QStringLiteral("device.language"), QString::fromLatin1(language));
            setAnimationsEnabled(false);
            AppView view(scope.container());
            installAppNavigation(scope.container(), view);
            view.resize(1280, 800);
            view.show();
            AppRouter* router = AppRouter::of(view.pageArea());
            UiTestWindow::settle();
            EXPECT_EQ(QFontInfo(view.font()).family(), QStringLiteral("Inter"));
            for (const Shot& shot : shots) {
                shot.arrange(scope, *router);
                for (int width : widths) {
                    SCOPED_TRACE(testing::Message()
                                 << shot.screen << " " << theme << " " << language << " " << width);
                    view.resize(width, 800);
                    UiTestWindow::settle();
                    if (AppShell* shell = router->shell()) {
                        EXPECT_EQ(shell->hasRail(), width >= AppShell::railFrom);
                    }
                    const QImage picture = view.grab().toImage();
                    ASSERT_EQ(picture.width(), width);
                    if (!folder.isEmpty()) {
                        const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                                 .arg(QLatin1String(shot.screen), QLatin1String(theme),
                                                      QLatin1String(language))
                                                 .arg(width);
                        EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
                        // The gallery's sample list sits below the fold: kept on its own too.
                        if (QWidget* list = view.findChild<QWidget*>(QStringLiteral("sampleList"))) {
                            EXPECT_TRUE(
                                list->grab().save(QDir(folder).filePath(QStringLiteral("list-") + name)));
                        }
                    }
                }
            }
        }
    }
}
