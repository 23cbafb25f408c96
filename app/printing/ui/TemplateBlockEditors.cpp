/*
 * Edits one template block, be it text, an image or blank lines, in a side panel and gives back
 * the changed block or nothing. `editTemplateBlock` copies the block into a shared pointer that
 * the panel's controls write to, and the way the dialog ends decides whether that copy is
 * returned, so Cancel has nothing to undo. A picture comes from a PickImageFile, goes through
 * `importLogoImage` and lands in the copy as a string. Panels and file dialogs may be closed while
 * a coroutine waits, so widgets are held in QPointers and checked again after the wait.
 */
#include "printing/ui/TemplateBlockEditors.h"

#include "core/files/PrivateFiles.h"
#include "core/logging/ErrorHooks.h"
#include "printing/LogoImport.h"
#include "printing/TemplateBlockEdits.h"
#include "printing/ui/ReceiptChoices.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/FormTextArea.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A side panel with Cancel and Save, titled in both languages.
AppDialogOptions editorPanel(QWidget* context, const char* turkish, const char* english, const char* key)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    // Titles such as "Boşluk" hold letters outside ASCII and are decoded as UTF-8; the object name
    // is plain ASCII.
    options.title = l10n.pick(QString::fromUtf8(turkish), QString::fromUtf8(english));
    options.objectName = QString::fromLatin1(key);
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.secondaryLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    return options;
}

QString imageWidthLabel(const AppLocalizations& l10n, int percent)
{
    // The percent sign stands before the number in both languages: 60 gives "Width: %60".
    return l10n.pick(QStringLiteral("Genişlik"), QStringLiteral("Width")) + QStringLiteral(": %") +
           QString::number(percent);
}

// The picture fitted whole into the 160 high box; a text when the data shows no picture.
void showPicture(QLabel* picture, const TemplateImageBlock& block)
{
    QPixmap pixmap;
    // Whether imageBytes() throws or its bytes are no readable picture, the pixmap stays null and
    // the text below is shown, so a damaged block can still be opened and given another picture.
    try {
        pixmap.loadFromData(block.imageBytes());
    } catch (...) {
    }
    if (pixmap.isNull()) {
        picture->setPixmap({});
        picture->setText(AppLocalizations::of(picture).pick(QStringLiteral("Resim gösterilemiyor"),
                                                            QStringLiteral("The image cannot be shown")));
        return;
    }
    // Fits the picture into the label's width and a height of 150, enlarging small ones too. With
    // a label 300 wide, a 400 by 400 picture becomes 150 by 150 and an 800 by 200 one becomes 300
    // by 75.
    picture->setPixmap(pixmap.scaled(picture->width() > 0 ? picture->width() : 360, 150, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation));
}

// Alignment, size and boldness go into `edited` as soon as they are changed. The text stays in its
// field until Save, because it has to be checked and finished first; `field` is how the Save
// action reaches it.
QWidget* textEditorBody(QWidget* parent,
                        const std::shared_ptr<TemplateTextBlock>& edited,
                        const std::shared_ptr<QPointer<FormTextArea>>& field)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* text = new FormTextArea(QStringLiteral("design-text-field"),
                                  l10n.pick(QStringLiteral("Metin"), QStringLiteral("Text")), edited->text, 2,
                                  6, body);
    text->setHint(
        l10n.pick(QStringLiteral("Her satır fişte ayrı satır olarak basılır (telefon, web adresi vb.)"),
                  QStringLiteral("Each line is printed on its own line (phone, website, etc.)")));
    *field = text;
    layout->addWidget(text);
    layout->addWidget(
        labelledChoice(l10n.pick(QStringLiteral("Hizalama"), QStringLiteral("Alignment")),
                       alignmentSelector(
                           edited->align, [edited](ReceiptAlign align) { edited->align = align; }, body),
                       body));
    layout->addWidget(textSizeSelector(
        QStringLiteral("block-size"), l10n.pick(QStringLiteral("Yazı boyutu"), QStringLiteral("Text size")),
        edited->size, [edited](ReceiptTextSize size) { edited->size = size; }, body));
    auto* bold =
        new ToggleSwitch(l10n.pick(QStringLiteral("Kalın"), QStringLiteral("Bold")), edited->bold, body);
    bold->setObjectName(QStringLiteral("design-block-bold"));
    QObject::connect(bold, &QAbstractButton::toggled, body, [edited](bool on) { edited->bold = on; });
    layout->addWidget(bold);
    layout->addStretch();
    return body;
}

QPointer<AppDialog> openTextEditor(QWidget* context,
                                   const std::shared_ptr<TemplateTextBlock>& edited,
                                   const std::shared_ptr<bool>& accepted)
{
    // Shared by two callbacks: the body fills it when the dialog builds its content, and the Save
    // action reads it later. The inner QPointer turns null if the field is destroyed.
    auto field = std::make_shared<QPointer<FormTextArea>>();
    AppDialogOptions options = editorPanel(context, "Metin", "Text", "designTextEditor");
    options.body = [edited, field](QWidget* parent) { return textEditorBody(parent, edited, field); };
    options.primaryAction = [edited, field, accepted] {
        // Stays false if the field is gone or holds only white space. A blank field gets an error,
        // and `edited` keeps its former text.
        bool done = false;
        if (FormTextArea* text = *field) {
            if (text->text().trimmed().isEmpty()) {
                const AppLocalizations l10n = AppLocalizations::of(text);
                text->setError(
                    l10n.pick(QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required")));
            } else {
                edited->text = finishedBlockText(text->text());
                done = true;
            }
        }
        *accepted = done;
        // `done` is handed over as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with this temporary closure at the end of
        // the statement. The result tells the dialog whether it may close.
        return [](bool closes) -> QCoro::Task<bool> { co_return closes; }(done);
    };
    return AppDialog::open(context, std::move(options));
}

// The handlers replace the shared block as a whole with the result of withData(),
// withWidthPercent() or withAlign(). Each starts from the block's present value, so changes build
// on one another in whatever order they are made. Don't keep references to parts of the block
// across these replacements.
QWidget* imageEditorBody(QWidget* parent,
                         const std::shared_ptr<TemplateImageBlock>& edited,
                         const PickImageFile& pick)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* frame = new QFrame(body);
    frame->setProperty("card", true);
    frame->setFixedHeight(160);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("design-image-picture"));
    picture->setAlignment(Qt::AlignCenter);
    // A QLabel otherwise takes its pixmap's size as its minimum, and a wide picture would keep the
    // panel from shrinking.
    picture->setMinimumWidth(1);
    frameLayout->addWidget(picture);
    layout->addWidget(frame);
    showPicture(picture, *edited);

    auto* change =
        new QPushButton(l10n.pick(QStringLiteral("Resmi değiştir"), QStringLiteral("Change image")), body);
    change->setObjectName(QStringLiteral("design-image-change"));
    change->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(change, &QPushButton::clicked, body, [body, picture, edited, pick] {
        // Everything the coroutine needs is passed as a parameter and so copied into its frame;
        // the closure is a temporary and is gone by the time the file has been picked.
        detachTask([](QPointer<QWidget> guard, QLabel* shown, std::shared_ptr<TemplateImageBlock> block,
                      PickImageFile picker) -> QCoro::Task<void> {
            QCoro::Task<std::optional<QString>> importing = importLogoImage(guard, std::move(picker));
            const std::optional<QString> data = co_await std::move(importing);
            // No data means the choice was cancelled or refused, and the block stays as it was.
            // The guard covers a panel closed in the meantime; `shown` lies inside the guarded
            // body, so it needs no check of its own.
            if (!data || !guard)
                co_return;
            *block = block->withData(*data);
            showPicture(shown, *block);
        }(body, picture, edited, pick));
    });
    layout->addWidget(change, 0, Qt::AlignLeft);

    // Shows the stored width, not the slider's clamped one: a stored 10 reads "%10" while the
    // handle stands at 20.
    auto* widthLabel = makeLabel(imageWidthLabel(l10n, edited->widthPercent()), TextStyle::labelLarge, body);
    widthLabel->setObjectName(QStringLiteral("design-image-width-label"));
    layout->addWidget(widthLabel);
    auto* slider = new QSlider(Qt::Horizontal, body);
    slider->setObjectName(QStringLiteral("design-image-width"));
    slider->setRange(20, 100);
    slider->setSingleStep(10);
    slider->setPageStep(10);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    // A stored width below the slider's range shows at its left end and is kept until moved.
    slider->setValue(std::clamp(edited->widthPercent(), 20, 100));
    // Connected after setValue(), or the clamped start value would be written into the block.
    // Dragging can stop at any whole percent, so the value is rounded to tens, halves upwards: 44
    // is stored as 40 and 45 as 50. The handle itself stays where it was put.
    QObject::connect(slider, &QSlider::valueChanged, body, [edited, widthLabel](int value) {
        const int stepped = int(std::lround(value / 10.0)) * 10;
        *edited = edited->withWidthPercent(stepped);
        widthLabel->setText(imageWidthLabel(AppLocalizations::of(widthLabel), stepped));
    });
    layout->addWidget(slider);

    layout->addWidget(labelledChoice(
        l10n.pick(QStringLiteral("Hizalama"), QStringLiteral("Alignment")),
        alignmentSelector(
            edited->align(), [edited](ReceiptAlign align) { *edited = edited->withAlign(align); }, body),
        body));
    layout->addWidget(mutedNote(
        l10n.pick(
            QStringLiteral("Resim yazıcıda siyah-beyaz basılır. Koyu, sade logolar en iyi sonucu verir."),
            QStringLiteral("Images print in black and white. Dark, simple logos work best.")),
        body));
    layout->addStretch();
    return body;
}

QPointer<AppDialog> openImageEditor(QWidget* context,
                                    const std::shared_ptr<TemplateImageBlock>& edited,
                                    const PickImageFile& pick)
{
    // Sets no primary action, unlike the text editor: the picture, width and alignment are already
    // in `edited` when Save is pressed, with nothing left to check or copy.
    AppDialogOptions options = editorPanel(context, "Resim", "Image", "designImageEditor");
    options.body = [edited, pick](QWidget* parent) { return imageEditorBody(parent, edited, pick); };
    return AppDialog::open(context, std::move(options));
}

QPointer<AppDialog> openFeedEditor(QWidget* context, const std::shared_ptr<TemplateFeedBlock>& edited)
{
    AppDialogOptions options = editorPanel(context, "Boşluk", "Spacing", "designFeedEditor");
    options.body = [edited](QWidget* parent) -> QWidget* {
        const AppLocalizations texts = AppLocalizations::of(parent);
        // Offers 1 to 5 lines. `lines` is written only by a pick, so a stored count outside that
        // range has no segment of its own and is kept if the user picks none.
        QList<SegmentedChoice::Segment> counts;
        for (int lines = 1; lines <= 5; ++lines)
            counts.append({QString::number(lines), QString::number(lines)});
        auto* choice = new SegmentedChoice(
            QStringLiteral("design-feed-lines"), counts, QString::number(edited->lines),
            [edited](const QString& value) { edited->lines = value.toInt(); }, parent);
        compactSegments(choice);
        return labelledChoice(texts.pick(QStringLiteral("Boş satır sayısı"), QStringLiteral("Blank lines")),
                              choice, parent);
    };
    return AppDialog::open(context, std::move(options));
}

// Gives the value carried by the dialog's finished signal, true when it was closed by its primary
// button; a dialog that did not open counts as cancelled. A signal sent before the wait begins
// would be missed, so callers pass the dialog in as soon as it is opened.
QCoro::Task<bool> awaitClosed(QPointer<AppDialog> opened)
{
    if (!opened)
        co_return false;
    const bool byPrimary = co_await qCoro(opened.data(), &AppDialog::finished);
    co_return byPrimary;
}

} // namespace

PickImageFile platformImagePicker()
{
    // The lambda captures nothing, so its coroutine doesn't depend on the closure staying alive.
    // `context` is used at once and must not be null.
    return [](QWidget* context) -> QCoro::Task<std::optional<QByteArray>> {
        QPointer<QFileDialog> dialog = new QFileDialog(context->window());
        // The dialog deletes itself after closing, so no one else may delete it, and the QPointer
        // is checked after the wait before its files are read.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
        // open() returns at once, and the coroutine waits on the finished signal instead of
        // running a nested event loop as exec() would.
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
        if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
            co_return std::nullopt;
        const QString path = dialog->selectedFiles().front();
        // The cap is one byte above the limit. If no bytes come back, the last statement returns
        // zeros of that same length, so that the importer refuses them with a message; nullopt
        // would end the import silently. An empty file does end that way, like a cancelled dialog.
        std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(path, LogoLimits::maxFileBytes + 1);
        if (bytes && bytes->isEmpty())
            co_return std::nullopt;
        // A file above the limit reads as too large rather than not at all.
        co_return bytes ? bytes : std::optional<QByteArray>(QByteArray(LogoLimits::maxFileBytes + 1, '\0'));
    };
}

// Turns a picked file into the string an image block stores. Nullopt stands for a cancelled
// choice, an empty file, a vanished `context` or a refused picture; only the refusal shows a
// message, and it does so here, so callers just stop.
QCoro::Task<std::optional<QString>> importLogoImage(QWidget* context, PickImageFile pick)
{
    QPointer<QWidget> guard = context;
    QCoro::Task<std::optional<QByteArray>> picking = pick(context);
    const std::optional<QByteArray> bytes = co_await std::move(picking);
    // The guard is tested after the wait because `context` may have been destroyed while the file
    // dialog was open; the snack bar below needs it.
    if (!bytes || bytes->isEmpty() || !guard)
        co_return std::nullopt;
    const std::variant<QString, LogoRefusal> imported = importLogoData(*bytes);
    if (const QString* data = std::get_if<QString>(&imported))
        co_return std::optional<QString>(*data);
    const AppLocalizations l10n = AppLocalizations::of(guard);
    // The string case has returned above, so the variant holds a LogoRefusal here and std::get
    // finds it. Any refusal other than tooLarge gets the message about opening the image.
    SnackBar::show(guard,
                   std::get<LogoRefusal>(imported) == LogoRefusal::tooLarge
                       ? l10n.pick(QStringLiteral("Resim çok büyük. Daha küçük bir resim seçin."),
                                   QStringLiteral("The image is too large. Choose a smaller one."))
                       : l10n.pick(QStringLiteral("Resim açılamadı. PNG veya JPG seçin."),
                                   QStringLiteral("Could not open the image. Choose a PNG or JPG.")),
                   std::nullopt, QStringLiteral("design-image-refused"));
    co_return std::nullopt;
}

// `block` is taken by value and so stays in the coroutine's frame while the panel is open. Nullopt
// means keep the old block; after Save a block is returned even if nothing in it was changed.
QCoro::Task<std::optional<TemplateBlock>> editTemplateBlock(QWidget* context,
                                                            TemplateBlock block,
                                                            PickImageFile pick)
{
    if (const auto* text = std::get_if<TemplateTextBlock>(&block)) {
        auto edited = std::make_shared<TemplateTextBlock>(*text);
        auto accepted = std::make_shared<bool>(false);
        QCoro::Task<bool> closing = awaitClosed(openTextEditor(context, edited, accepted));
        const bool saved = co_await std::move(closing);
        // Both must hold: `saved` tells how the dialog closed, `accepted` that the Save action
        // found a text and copied it into `edited`. Without the second, a block could be returned
        // with its old text and new styling.
        if (!saved || !*accepted)
            co_return std::nullopt;
        co_return std::optional<TemplateBlock>(TemplateBlock(*edited));
    }
    if (const auto* image = std::get_if<TemplateImageBlock>(&block)) {
        auto edited = std::make_shared<TemplateImageBlock>(*image);
        QCoro::Task<bool> closing = awaitClosed(openImageEditor(context, edited, pick));
        const bool saved = co_await std::move(closing);
        if (!saved)
            co_return std::nullopt;
        co_return std::optional<TemplateBlock>(TemplateBlock(*edited));
    }
    if (const auto* feed = std::get_if<TemplateFeedBlock>(&block)) {
        auto edited = std::make_shared<TemplateFeedBlock>(*feed);
        QCoro::Task<bool> closing = awaitClosed(openFeedEditor(context, edited));
        const bool saved = co_await std::move(closing);
        if (!saved)
            co_return std::nullopt;
        co_return std::optional<TemplateBlock>(TemplateBlock(*edited));
    }
    // A kind of block without an editor gives the same answer as a cancelled panel.
    co_return std::nullopt;
}
