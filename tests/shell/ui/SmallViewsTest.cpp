// The small shared views, each by the rule that is easy to get wrong.
#include "shell/ui/ActiveBadge.h"
#include "shell/ui/AnimatedSwapText.h"
#include "shell/ui/AppAnimationView.h"
#include "shell/ui/BrandLogo.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/ChipRow.h"
#include "shell/ui/ChipStrip.h"
#include "shell/ui/ColorSwatchPicker.h"
#include "shell/ui/FlatScrollBar.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/InitialsAvatar.h"
#include "shell/ui/ProductTile.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/SideScroller.h"
#include "shell/ui/StaggeredEntrance.h"
#include "shell/ui/Widgets.h"
#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QAccessible>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

TEST(SmallViewsTest, AvatarInitialsAndColours)
{
    UiTestWindow window;
    // Initials come from the first and the last word, in capitals: ayşe and kaya give AK, while
    // nur and the extra spaces are passed over.
    InitialsAvatar avatar(QStringLiteral("  ayşe   nur   kaya "), QStringLiteral("#7367f0"), 44, &window);
    EXPECT_EQ(avatar.initials(), QStringLiteral("AK"));
    EXPECT_EQ(avatar.color(), QColor(0x73, 0x67, 0xF0));
    EXPECT_EQ(avatar.size(), QSize(44, 44));
    EXPECT_EQ(InitialsAvatar(QStringLiteral(" "), std::nullopt, 40, &window).initials(), QStringLiteral("?"));
    // No colour, a colour name and a hex text of five digits all give the same default colour.
    for (const std::optional<QString>& bad : {std::optional<QString>(), std::optional(QStringLiteral("blue")),
                                              std::optional(QStringLiteral("#12345"))})
        EXPECT_EQ(parseHexColor(bad), QColor(0x19, 0x7F, 0xE6));
}

TEST(SmallViewsTest, AnElidedLabelCutsOnlyWhatDoesNotFitAndMeasuresAgainAfterAChange)
{
    UiTestWindow window;
    const QString name = QStringLiteral("Izgara köfte porsiyon");
    auto* label = new ElidedLabel(name, &window);
    label->show();
    // Not sized by anyone yet: everything shows.
    EXPECT_EQ(label->text(), name);
    // The hint measures the full text; it is a width at which the label cuts nothing, and later
    // steps compare against it.
    const int whole = label->sizeHint().width();
    label->resize(whole / 2, label->sizeHint().height());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->toolTip(), name);
    label->resize(whole, label->sizeHint().height());
    EXPECT_EQ(label->text(), name);
    EXPECT_TRUE(label->toolTip().isEmpty());

    // A longer text and a larger font are measured anew at the same width.
    label->setFullText(name + QStringLiteral(" ve pilav"));
    // The label is still as wide as the shorter name needs, so the added words no longer fit.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    label->setFullText(name);
    EXPECT_EQ(label->text(), name);
    QFont larger = label->font();
    // Doubling needs a font sized in points, since pointSizeF() is -1 for one sized in pixels.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label->setFont(larger);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_GT(label->sizeHint().width(), whole);
}

TEST(SmallViewsTest, AWrappedLabelsRememberedHeightsFollowItsTextAndFont)
{
    UiTestWindow window;
    auto* label = new WrappedLabel(QStringLiteral("Fiyat"), &window);
    label->show();
    const int oneLine = label->heightForWidth(300);
    // Asked twice at the same width, so the second answer may come from the remembered one and
    // must agree.
    EXPECT_EQ(label->heightForWidth(300), oneLine);
    label->setText(QStringLiteral("Fiyat, porsiyon ve seçenekler; barkodlar, KDV oranları ve kategoriler"));
    EXPECT_GT(label->heightForWidth(120), oneLine); // wraps onto more lines
    EXPECT_GT(label->heightForWidth(300), 0);
    const int wrapped = label->heightForWidth(120);
    QFont larger = label->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label->setFont(larger);
    // Text and width are as before; only the font has changed, so the height kept for 120 must not
    // be given again.
    EXPECT_GT(label->heightForWidth(120), wrapped);
}

TEST(SmallViewsTest, SwatchesCompareInCapitalsAndReportAsListed)
{
    UiTestWindow window;
    QStringList reported;
    auto* picker = new ColorSwatchPicker(
        QStringLiteral("#197fe6"), [&](const QString& c) { reported.append(c); }, &window);
    picker->show();
    // Given in small letters, the colour is still found, because the comparison is made in
    // capitals.
    EXPECT_EQ(picker->selectedSwatch(), QStringLiteral("#197FE6"));
    EXPECT_EQ(picker->findChildren<QAbstractButton*>().size(), 10);
    // The swatch already selected reports too when pressed, which is why two reports are expected.
    clickKey(picker, QStringLiteral("swatch-#197FE6"));
    clickKey(picker, QStringLiteral("swatch-#DB2777"));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("#197FE6"), QStringLiteral("#DB2777")}));
}

TEST(SmallViewsTest, TheDarkThemeDrawsTheLightVariantOfTheLogo)
{
    {
        UiTestWindow light(AppLanguage::en, false);
        EXPECT_EQ(BrandLogo(52, true, &light).resource(), QStringLiteral(":/brand/brevano-icon.svg"));
    }
    UiTestWindow dark(AppLanguage::en, true);
    BrandLogo logo(40, false, &dark);
    EXPECT_EQ(logo.resource(), QStringLiteral(":/brand/brevano-logo-hor-light.svg"));
    EXPECT_EQ(logo.height(), 40);
    EXPECT_GT(logo.width(), 40 * 3); // the horizontal mark keeps its proportions
}

TEST(SmallViewsTest, WithoutAnimationsEverythingShowsAtOnceInPlace)
{
    UiTestWindow window(AppLanguage::tr);
    auto* child = new QWidget(&window);
    auto* entrance = new StaggeredEntrance(child, 200);
    child->show();
    // Finished at once, without waiting for events, and with no effect left on the child that
    // would change how it is drawn.
    EXPECT_EQ(entrance->progress(), 1.0);
    EXPECT_EQ(child->graphicsEffect(), nullptr);

    AnimatedSwapText text(QStringLiteral("12"), &window);
    text.setText(QStringLiteral("13"));
    EXPECT_FALSE(text.isAnimating());
    EXPECT_EQ(text.text(), QStringLiteral("13"));

    AppAnimationView still(AppAnimation::loading, 96, AppIcon::hourglass, &window);
    EXPECT_FALSE(still.isAnimated());

    EXPECT_EQ(ActiveBadge(true, &window).text(), QStringLiteral("Aktif"));
    EXPECT_EQ(ActiveBadge(false, &window).text(), QStringLiteral("Pasif"));
    EXPECT_EQ(SectionHeader(QStringLiteral("Genel ayarlar"), &window).text(),
              QStringLiteral("GENEL AYARLAR"));
}

TEST(SmallViewsTest, WithAnimationsTheJsonAnimationsLoadAndEntrancesRun)
{
    UiTestWindow window;
    // The switch takes no window, so it is not tied to this one and is turned off again at the
    // end. The checks between are EXPECT, not ASSERT, so a failed one does not leave before that.
    setAnimationsEnabled(true);
    for (AppAnimation animation : {AppAnimation::loading, AppAnimation::empty, AppAnimation::success}) {
        AppAnimationView view(animation, 96, AppIcon::hourglass, &window);
        EXPECT_TRUE(view.isAnimated()) << appAnimationResource(animation).toStdString();
    }
    auto* child = new QWidget(&window);
    auto* entrance = new StaggeredEntrance(child, 0);
    // Read before show(), while the entrance has not yet moved.
    EXPECT_EQ(entrance->progress(), 0.0);
    child->show();
    // Ended means both full progress and the effect taken off, so the child is painted directly
    // again.
    EXPECT_TRUE(waitUntil([&] { return entrance->progress() == 1.0 && !child->graphicsEffect(); }));
    setAnimationsEnabled(false);
}

TEST(SmallViewsTest, ChipsAndProductTilesReportPresses)
{
    UiTestWindow window(AppLanguage::en);
    ChipButton chip(QStringLiteral("Burger"), false, AppIcon::fastfood, &window);
    chip.setSelected(true);
    EXPECT_TRUE(chip.isSelected());
    EXPECT_GT(chip.sizeHint().width(), 22 + 20 + 8 + 22);

    int presses = 0;
    auto* tile = new ProductTile({QStringLiteral("Double Cheeseburger"),
                                  Money(28900),
                                  AppIcon::fastfood,
                                  QStringLiteral("ID: 402"),
                                  std::nullopt,
                                  [&] { ++presses; },
                                  {}},
                                 &window);
    tile->resize(180, 220);
    tile->show();
    EXPECT_EQ(tile->priceText(), QStringLiteral("₺289.00"));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(90, 110));
    EXPECT_EQ(presses, 1);
}

TEST(SmallViewsTest, TilesSharingLaidOutTextsDrawWhatTheirOwnProductSays)
{
    UiTestWindow window(AppLanguage::en);
    // Declared outside the lambda so that it outlives each tile and carries laid-out texts from
    // one to the next.
    ProductTile::TextCache cache;
    // Drawn alone, with no texts kept from another tile.
    auto drawn = [&window](const QString& name, qint64 price, int width, ProductTile::TextCache* shared) {
        ProductTile::Options options;
        options.name = name;
        options.price = Money(price);
        ProductTile tile(options, &window);
        tile.setTextCache(shared);
        tile.resize(width, 220);
        return tile.grab().toImage();
    };
    const QString name = QStringLiteral("Double Cheeseburger with extra pickles");
    // This first shared drawing also fills the cache for the cases below; the null pointer gives
    // the plain drawing to compare with.
    EXPECT_EQ(drawn(name, 28900, 180, &cache), drawn(name, 28900, 180, nullptr));
    // The same name at another price or width, and the same price under another name, are laid out
    // anew, not taken from the first.
    const struct
    {
        QString name;
        qint64 price;
        int width;
    } others[] = {
        {name, 31900, 180}, {name, 28900, 150}, {QStringLiteral("Double Cheeseburger"), 28900, 180}};
    // Each case changes just one of price, width and name from the first drawing, so a cache that
    // overlooked that one would return the wrong layout and the images would differ.
    for (const auto& other : others) {
        EXPECT_EQ(drawn(other.name, other.price, other.width, &cache),
                  drawn(other.name, other.price, other.width, nullptr))
            << other.name.toStdString() << " " << other.price << " " << other.width;
    }
}

TEST(SmallViewsTest, AChipRowPaintsTheShadowOfItsSelectedChipOnly)
{
    UiTestWindow window(AppLanguage::en);
    auto* row = new ChipRow(&window);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* first =
        new ChipButton(QStringLiteral("All"), true, std::nullopt, row, ChipButton::Shadow::byParent);
    auto* second =
        new ChipButton(QStringLiteral("Soups"), false, std::nullopt, row, ChipButton::Shadow::byParent);
    layout->addWidget(first);
    layout->addWidget(second);
    row->show();
    QCoreApplication::processEvents();
    // With byParent the chip carries no graphics effect of its own; the shadow is the row's work.
    EXPECT_FALSE(first->graphicsEffect());
    // Just under each chip's middle, where only a shadow paints, as the window shows it (a
    // shadow left behind shows there, not in a fresh drawing).
    auto under = [row](const ChipButton* chip) {
        // The spot is 4 pixels below the chip's last row of pixels, turned into window coordinates
        // because grabWindow() counts from the window's corner.
        const QPoint place =
            row->mapTo(row->window(), QPoint(chip->geometry().center().x(), chip->geometry().bottom() + 4));
        return row->screen()
            ->grabWindow(row->window()->winId(), place.x(), place.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    };
    // The unselected second chip gives the colour without a shadow, the reference for the
    // comparisons that follow.
    const QColor bare = under(second);
    EXPECT_NE(under(first), bare);

    first->setSelected(false);
    second->setSelected(true);
    // Lets the repaint reach the window before its pixels are read; the row must also repaint the
    // place under the first chip, outside the chip itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(under(first), bare);
    EXPECT_NE(under(second), bare);
}

TEST(SmallViewsTest, AChipStripIsReachedByKeyByTabAndByAssistiveToolsLikeARowOfButtons)
{
    UiTestWindow window(AppLanguage::en);
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* strip = new ChipStrip(QMargins(0, 4, 0, 4), 8, &window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(strip);
    layout->addWidget(after);
    layout->addStretch();
    strip->setChips({{QStringLiteral("tab-all"), QStringLiteral("All")},
                     {QStringLiteral("tab-soups"), QStringLiteral("Soups")},
                     {QStringLiteral("tab-grill"), QStringLiteral("Grill")}},
                    1);
    QSignalSpy clicked(strip, &ChipStrip::clicked);
    UiTestWindow::settle();
    // QRect::right() is left + width - 1, so 1 is added before the gap of 8.
    EXPECT_EQ(strip->buttonRect(1).left(), strip->buttonRect(0).right() + 1 + 8);

    clickKey(&window, QStringLiteral("tab-grill"));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.takeFirst()[0].value<qsizetype>(), 2);
    // Pressed on one chip and let go on another: nothing is clicked.
    QTest::mousePress(strip, Qt::LeftButton, {}, strip->buttonRect(0).center());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->buttonRect(1).center());
    EXPECT_TRUE(clicked.isEmpty());

    // Tab walks the chips one by one and then leaves; Backtab comes back to the last one.
    before->setFocus();
    // Keys go to whichever widget has the focus at that moment, so the sequence follows the focus
    // as a user would.
    auto tab = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // The first Tab enters at chip 0 and the second moves to chip 1, with the strip itself holding
    // the focus all the while.
    tab(Qt::Key_Tab);
    tab(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), strip);
    // Space clicks chip 1; the next Tab moves to chip 2 and the one after leaves the strip.
    tab(Qt::Key_Space);
    tab(Qt::Key_Tab);
    tab(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Backtab enters at the last chip, so Return clicks 2.
    tab(Qt::Key_Backtab);
    tab(Qt::Key_Return);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0][0].value<qsizetype>(), 1);
    EXPECT_EQ(clicked[1][0].value<qsizetype>(), 2);

    // One widget holds the focus for all chips, so each chip must be offered to assistive tools as
    // a child of its own.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(strip);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->childCount(), 3);
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), QStringLiteral("All"));
    EXPECT_EQ(row->child(0)->role(), QAccessible::Button);
    // Chip 1 is still the checked one although chip 2 was clicked last: a click only reports, and
    // the selection stays as given to setChips().
    EXPECT_TRUE(row->child(1)->state().checked);
    EXPECT_FALSE(row->child(2)->state().checked);
    // A press from an assistive tool goes out through the same signal, as the third click after 1
    // and 2.
    row->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(clicked.size(), 3);
    EXPECT_EQ(clicked[2][0].value<qsizetype>(), 0);
}

TEST(SmallViewsTest, ASideScrollerMakesItsBarOnlyForAWideRowAndScrollsItByWheelAndBar)
{
    UiTestWindow window(AppLanguage::en);
    auto* scroller = new SideScroller(&window);
    auto* strip = new ChipStrip(QMargins(0, 4, 0, 4), 8);
    scroller->setWidget(strip);
    strip->setChips({{QStringLiteral("tab-a"), QStringLiteral("Soups")}}, 0);
    scroller->setGeometry(0, 0, 400, 80);
    scroller->show();
    UiTestWindow::settle();
    EXPECT_FALSE(scroller->overflows());
    EXPECT_EQ(scroller->bar(), nullptr); // a row that fits makes no bar

    QList<ChipStrip::Chip> chips;
    // Eight chips are wider than the 400 of the scroller, which is what brings the bar.
    for (int i = 0; i < 8; ++i)
        chips.append({QStringLiteral("tab-") + QString::number(i), QStringLiteral("Section %1").arg(i)});
    strip->setChips(chips, 0);
    UiTestWindow::settle();
    ASSERT_TRUE(scroller->overflows());
    ASSERT_NE(scroller->bar(), nullptr);
    EXPECT_TRUE(scroller->bar()->isVisible());
    // The bar's range is the hidden part: a strip 900 wide in 400 could scroll by 500.
    EXPECT_EQ(scroller->bar()->maximum(), strip->width() - 400);
    EXPECT_EQ(strip->height(), strip->sizeHint().height()); // above the bar, at its own height

    // The wheel either way scrolls the row; at the end its last chip is reached and tapped.
    QWheelEvent wheel(QPointF(10, 10), scroller->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    // The wheel turns one notch downwards (-120 in y, nothing in x), yet the row moves sideways.
    QCoreApplication::sendEvent(scroller, &wheel);
    ASSERT_GT(scroller->bar()->value(), 0);
    // Scrolling moves the strip itself: at a bar value of 50 it stands at x = -50.
    EXPECT_EQ(strip->x(), -scroller->bar()->value());
    scroller->bar()->setValue(scroller->bar()->maximum());
    QSignalSpy clicked(strip, &ChipStrip::clicked);
    clickKey(&window, QStringLiteral("tab-7"));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<qsizetype>(), 7);

    // Wide enough again: the bar goes and the row is back at its start.
    scroller->resize(4000, 80);
    UiTestWindow::settle();
    // Once made, the bar is kept and only hidden, so bar() is not null here.
    EXPECT_FALSE(scroller->bar()->isVisible());
    EXPECT_EQ(strip->x(), 0);
}
