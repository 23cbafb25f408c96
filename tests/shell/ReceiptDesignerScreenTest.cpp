// The receipt designer over a seeded branch: what its controls change, what a save writes, the
// question before a kind change drops edits, and the element editors with the logo import.
#include "printing/ui/ReceiptDesignerScreen.h"

#include "printing/PrintJobCodes.h"
#include "printing/PrintTemplateStore.h"
#include "printing/ReceiptDesignerModel.h"
#include "printing/ui/PreviewPaper.h"
#include "shell/RootProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A solid black picture encoded in memory. The format is named because a buffer has no file suffix
// to take it from.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// As the window is declared after the scope, it goes first and takes the screen with it before the
// services behind the screen are gone.
class ReceiptDesignerScreenTest : public ::testing::Test
{
protected:
    // Builds the screen on the branch's own services, with only the image picker replaced. It
    // returns once the layout list is visible, so tests can click right after it.
    void open()
    {
        ReceiptDesignerServices services = ReceiptDesignerServices::from(m_scope.container());
        // Stands in for a file dialog, which would wait for a user. The member is read at the time
        // of the call, so a test can set another file before each click.
        services.pickImage = [this](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
            std::optional<QByteArray> chosen = m_pickedFile;
            co_return chosen;
        };
        auto* layout = new QVBoxLayout(&m_window);
        // The function passed here gives the same number on every call, so nothing the screen
        // derives from it differs between runs.
        m_screen = new ReceiptDesignerScreen(std::move(services), &m_window,
                                             [] { return qint64(1'700'000'000'000); });
        layout->addWidget(m_screen);
        ASSERT_TRUE(
            waitUntil([&] { return findVisible(&m_window, QStringLiteral("design-layout")) != nullptr; }));
    }
    // Comes from the same container as the screen's services, so it reads back what the screen
    // saved.
    PrintTemplateStore& store() { return m_scope.container().read(printingServicesProvider).templates(); }
    // The keys of the layout's rows, such as "design-block-7-separator", or an empty list while
    // another tab hides the layout.
    QStringList rows()
    {
        QStringList keys;
        QWidget* list = findVisible(&m_window, QStringLiteral("design-layout"));
        if (!list)
            return keys;
        for (auto* row : list->findChildren<SettingsListRow*>())
            keys.append(row->objectName());
        // Children are not found in a promised visual order. Sorting by text gives the index order
        // as long as indexes have one digit; the tests here go up to 8.
        keys.sort(); // the keys start with their index
        return keys;
    }
    // Tells whether the design differs from the saved one. The button must be visible, so call it
    // only after open().
    bool saveEnabled()
    {
        return findVisible<QPushButton>(&m_window, QStringLiteral("design-save"))->isEnabled();
    }
    QString notice()
    {
        return SnackBar::current(&m_window) ? SnackBar::current(&m_window)->message() : QString();
    }
    bool shown(const QString& key) { return findVisible(&m_window, key) != nullptr; }
    // Reads the lines the preview was drawn from, not its pixels. They are trimmed so that centred
    // or padded text can be compared by content.
    QStringList previewText()
    {
        QStringList lines;
        for (const PrintLine& line :
             findVisible<PreviewPaper>(&m_window, QStringLiteral("design-paper-preview"))->output().lines)
            lines.append(line.text.trimmed());
        return lines;
    }

    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    // Owned by the window through its layout; null until open() has run.
    ReceiptDesignerScreen* m_screen = nullptr;
    std::optional<QByteArray> m_pickedFile;
};

} // namespace

// Edits that cancel out must leave nothing to save, and one real edit must reach both the preview
// and the store.
TEST_F(ReceiptDesignerScreenTest, EditsFollowInThePreviewAndAreSavedForTheKind)
{
    open();
    EXPECT_EQ(m_screen->model().kind(), PrintJobKind::bill);
    EXPECT_FALSE(saveEnabled());
    // Seven elements take the indexes 0 to 6, so the next one added gets 7 in its key.
    EXPECT_EQ(rows().size(), 7);
    // Counts the lines containing a run of dashes: the untouched bill has four rules.
    EXPECT_EQ(previewText().filter(QStringLiteral("-----")).size(), 4);

    // An element added and removed again: nothing left to save.
    clickKey(&m_window, QStringLiteral("design-add-separator"));
    EXPECT_TRUE(shown(QStringLiteral("design-block-7-separator")));
    EXPECT_TRUE(saveEnabled());
    clickKey(&m_window, QStringLiteral("design-block-remove-7"));
    EXPECT_FALSE(shown(QStringLiteral("design-block-7-separator")));
    // Going from seven elements to eight and back switches saving off again, so the button
    // reflects a comparison with the saved design and not merely that something was clicked.
    EXPECT_FALSE(saveEnabled());

    // A section row leads to the options; the address is switched off and a header line typed.
    clickKey(&m_window, QStringLiteral("design-block-0-section"));
    ASSERT_TRUE(shown(QStringLiteral("design-options")));
    EXPECT_TRUE(shown(QStringLiteral("design-business-size")));
    // Switching the business name off hides its size control. The second click switches it on
    // again, which brings the design back to its saved state.
    clickKey(&m_window, QStringLiteral("design-business-name"));
    EXPECT_FALSE(shown(QStringLiteral("design-business-size")));
    clickKey(&m_window, QStringLiteral("design-business-name"));
    EXPECT_FALSE(saveEnabled());
    auto* header = findVisible<QPlainTextEdit>(&m_window, QStringLiteral("design-header-lines"));
    // The pointer is kept to check below that the field is still the same widget after typing. A
    // rebuilt field would lose the cursor and the focus.
    ASSERT_TRUE(header);
    QTest::keyClicks(header, QStringLiteral("Wi-Fi: misafir"));
    EXPECT_TRUE(previewText().contains(QStringLiteral("Wi-Fi: misafir")));
    // Typing redraws the preview, never the field being typed in.
    EXPECT_EQ(findVisible<QPlainTextEdit>(&m_window, QStringLiteral("design-header-lines")), header);
    clickKey(&m_window, QStringLiteral("design-paper-58"));
    // A line on 58 mm paper holds at most 32 characters, so the new width must have reached the
    // preview at once.
    EXPECT_LE(previewText().front().size(), 32);
    clickKey(&m_window, QStringLiteral("design-save"));
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Receipt design saved"); }));
    // The saved design is now the one edits are compared with, so there is nothing left to save.
    EXPECT_FALSE(saveEnabled());
    const ReceiptTemplateSettings stored = awaitTask(store().loadTemplateSettings(PrintJobKind::bill));
    EXPECT_EQ(stored.headerLines, QStringList{QStringLiteral("Wi-Fi: misafir")});
    // Still on, because the name was clicked twice above.
    EXPECT_TRUE(stored.showBusinessName);
}

// Asks for another kind twice with an unsaved edit: the first time the question is cancelled and
// all stays, the second time it is confirmed and the edit is lost.
TEST_F(ReceiptDesignerScreenTest, AnotherKindIsShownOnlyOnceUnsavedEditsMayBeDropped)
{
    open();
    // Any edit would do; this one is easy to find again as the element with index 7.
    clickKey(&m_window, QStringLiteral("design-add-feed"));
    clickKey(&m_window, QStringLiteral("design-kind-KITCHEN"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-discard-cancel")); }));
    clickKey(&m_window, QStringLiteral("design-discard-cancel"));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("design-discard-cancel")); }));
    EXPECT_EQ(m_screen->model().kind(), PrintJobKind::bill);
    // Cancelling must keep the edit as well as the kind.
    EXPECT_TRUE(shown(QStringLiteral("design-block-7-feed")));

    clickKey(&m_window, QStringLiteral("design-kind-KITCHEN"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-discard")); }));
    clickKey(&m_window, QStringLiteral("design-discard"));
    // The kind and the layout list are awaited together, because the new kind's design has to be
    // loaded before its rows can be counted.
    ASSERT_TRUE(waitUntil([&] {
        return m_screen->model().kind() == PrintJobKind::kitchen && shown(QStringLiteral("design-layout"));
    }));
    EXPECT_EQ(rows().size(), 5); // no totals, no payments
    clickKey(&m_window, QStringLiteral("design-tab-options"));
    // The options depend on the kind: a kitchen ticket offers notes but neither the business name
    // nor taxes.
    EXPECT_FALSE(shown(QStringLiteral("design-business-name")));
    EXPECT_FALSE(shown(QStringLiteral("design-taxes")));
    EXPECT_TRUE(shown(QStringLiteral("design-notes")));
    // The discarded feed was never written, so the bill still loads with its defaults.
    EXPECT_EQ(awaitTask(store().loadTemplateSettings(PrintJobKind::bill)),
              defaultTemplateSettings(PrintJobKind::bill));
}

// Builds one design step by step: a text is added as element 7 and dragged to the front, then an
// image becomes element 8. Later keys depend on the earlier steps, so their order matters.
TEST_F(ReceiptDesignerScreenTest, TextAndImageElementsAreEditedInTheirPanels)
{
    open();
    // A blank text is refused at its field; a typed one is added with its end trimmed.
    clickKey(&m_window, QStringLiteral("design-add-text"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-text-field")); }));
    // Confirmed while empty: the panel stays open, and the typing below goes into the same field.
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("design-text-field-error")),
              QStringLiteral("This field is required"));
    QTest::keyClicks(findVisible<QPlainTextEdit>(&m_window, QStringLiteral("design-text-field")),
                     QStringLiteral("Afiyet olsun  "));
    clickKey(&m_window, QStringLiteral("design-block-align-right"));
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-block-7-text")); }));
    // A new element goes to the end of the list, so it is the last block. get_if gives null if
    // that block is of another type.
    const auto* text = std::get_if<TemplateTextBlock>(&m_screen->model().edited()->blocks.back());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("Afiyet olsun"));
    EXPECT_EQ(text->align, ReceiptAlign::right);

    // Dragged by its handle onto the first row, the text comes first.
    QWidget* handle = findVisible(&m_window, QStringLiteral("design-block-handle-7"));
    QWidget* first = findVisible(&m_window, QStringLiteral("design-block-0-section"));
    ASSERT_TRUE(handle && first);
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    // The release goes to the handle, as a pressed widget keeps the mouse, so the point is
    // converted from the first row to the handle's coordinates. It lies near that row's top left
    // corner. No move is sent, so the release alone must decide the drop place.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(first->mapToGlobal(QPoint(4, 2))));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-block-0-text")); }));
    // The section that was first has moved down by one.
    EXPECT_TRUE(shown(QStringLiteral("design-block-1-section")));

    // A file that is no picture: told, nothing added.
    m_pickedFile = QByteArrayLiteral("GIF89a but not really");
    clickKey(&m_window, QStringLiteral("design-add-image"));
    ASSERT_TRUE(waitUntil(
        [&] { return notice() == QStringLiteral("Could not open the image. Choose a PNG or JPG."); }));
    EXPECT_FALSE(shown(QStringLiteral("designImageEditor")));
    // Still the seven sections and the text.
    EXPECT_EQ(rows().size(), 8);

    // A wide logo: the editor opens on it, the width is set, and the element stores 576 dots.
    m_pickedFile = pngOf(1200, 300);
    clickKey(&m_window, QStringLiteral("design-add-image"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-image-width")); }));
    // Set on the slider directly, without a drag; the value is a percentage of the paper width.
    findVisible<QSlider>(&m_window, QStringLiteral("design-image-width"))->setValue(20);
    clickKey(&m_window, QStringLiteral("appDialogPrimary"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-block-8-image")); }));
    EXPECT_EQ(findVisible<SettingsListRow>(&m_window, QStringLiteral("design-block-8-image"))->subtitle(),
              QStringLiteral("%20"));
    const auto* image = std::get_if<TemplateImageBlock>(&m_screen->model().edited()->blocks.back());
    ASSERT_TRUE(image);
    // The picture is scaled from 1200 to 576 dots on import. The 20 percent is kept as a separate
    // number and does not shrink the stored picture.
    EXPECT_EQ(QImage::fromData(image->imageBytes()).width(), 576);

    // Cancelling an edit leaves the element as it was.
    clickKey(&m_window, QStringLiteral("design-block-8-image"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("design-image-width")); }));
    // Moves the slider to a clearly different value, so a change that leaked through the cancel
    // would show as 100 instead of 20.
    findVisible<QSlider>(&m_window, QStringLiteral("design-image-width"))->setValue(100);
    clickKey(&m_window, QStringLiteral("appDialogSecondary"));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("designImageEditor")); }));
    EXPECT_EQ(std::get<TemplateImageBlock>(m_screen->model().edited()->blocks.back()).widthPercent(), 20);
}
