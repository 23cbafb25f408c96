/*
 * Edits the look of kitchen tickets, bills and receipts beside a preview drawn from sample data.
 * The model holds the document: actions go to it, its changed signal leads to modelChanged, and
 * that rebuilds the editor only when the panel no longer fits the model, then redraws the preview.
 * Changes to the elements go through setBlocks. Loading, saving, switching and the element dialogs
 * run as detached coroutines, which test their pointer to the screen after a wait before they use
 * it.
 */
#include "printing/ui/ReceiptDesignerScreen.h"

#include "core/logging/ErrorHooks.h"
#include "printing/DesignerSample.h"
#include "printing/PrintJobCodes.h"
#include "printing/ReceiptDesignerModel.h"
#include "printing/TemplateBlockEdits.h"
#include "printing/ui/PreviewPaper.h"
#include "printing/ui/ReceiptChoices.h"
#include "printing/ui/TemplateBlockList.h"
#include "printing/ui/TemplateOptionsPanel.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/QuestionDialog.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Measured on this widget's own width, not the window's. At 960 the preview takes 460 and the gap
// 16, which leaves the editor at most 484.
constexpr int sideBySideFrom = 960;
constexpr int previewPanelWidth = 460;

// The codes must equal the segment codes of "design-tab" in rebuildEditor, whose handler maps them
// back to a view.
QString viewCode(ReceiptDesignerModel::View view)
{
    return view == ReceiptDesignerModel::View::layout ? QStringLiteral("layout") : QStringLiteral("options");
}

QCoro::Task<bool> confirmDiscard(QPointer<QWidget> context)
{
    // With no widget left to ask over, the answer is "keep", so nothing is discarded without the
    // user's word.
    if (!context)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(context);
    QuestionOptions question;
    question.title =
        l10n.pick(QStringLiteral("Kaydedilmemiş değişiklikler"), QStringLiteral("Unsaved changes"));
    question.message = l10n.pick(QStringLiteral("Bu fişte kaydedilmemiş değişiklikler var. Vazgeçilsin mi?"),
                                 QStringLiteral("This receipt has unsaved changes. Discard them?"));
    question.noLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    question.yesLabel = l10n.pick(QStringLiteral("Vazgeç"), QStringLiteral("Discard"));
    question.key = QStringLiteral("designDiscardDialog");
    question.noKey = QStringLiteral("design-discard-cancel");
    question.yesKey = QStringLiteral("design-discard");
    QCoro::Task<bool> asking = askQuestion(context, std::move(question));
    const bool discard = co_await std::move(asking);
    co_return discard;
}

// Gives the model a function instead of an answer, so the question appears only if the model calls
// it. The function holds a guarded pointer, as the screen may close before that.
QCoro::Task<void> switchKind(QPointer<ReceiptDesignerScreen> screen,
                             QPointer<SegmentedChoice> choice,
                             ReceiptDesignerModel* model,
                             QString kind)
{
    QPointer<QWidget> context = screen.data();
    ReceiptDesignerModel::ConfirmDiscard confirm = [context]() { return confirmDiscard(context); };
    QCoro::Task<bool> switching = model->switchDocument(std::move(kind), std::move(confirm));
    co_await std::move(switching);
    // Asked and kept: the choice goes back to the kind still shown.
    if (screen && choice)
        choice->setSelected(model->kind());
}

// The task is detached, so no caller would receive an exception: a failed save is caught here and
// ends as a notice with its own key.
QCoro::Task<void> saveDesign(QPointer<ReceiptDesignerScreen> screen, ReceiptDesignerModel* model)
{
    std::optional<QString> failure;
    try {
        QCoro::Task<void> saving = model->save();
        co_await std::move(saving);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // The save has run its course by now; a closed screen only means that nobody is told.
    if (!screen)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(screen);
    SnackBar::show(screen,
                   failure ? l10n.pick(QStringLiteral("Fiş tasarımı kaydedilemedi: "),
                                       QStringLiteral("Could not save the receipt design: ")) +
                                 *failure
                           : l10n.pick(QStringLiteral("Fiş tasarımı kaydedildi"),
                                       QStringLiteral("Receipt design saved")),
                   std::nullopt,
                   failure ? QStringLiteral("design-save-failed") : QStringLiteral("design-saved"));
}

// Reads the branch for the preview. A failed read is logged and `apply` still runs, with no
// branch, so the designer works without it.
QCoro::Task<void> loadBranch(QPointer<ReceiptDesignerScreen> screen,
                             AppDatabase* database,
                             std::function<void(std::optional<Branch>)> apply)
{
    std::optional<Branch> branch;
    try {
        QCoro::Task<std::optional<Branch>> loading = loadDesignerBranch(*database);
        branch = co_await std::move(loading);
    } catch (...) {
        // The sample's own texts stand in for the branch's.
        qWarning().noquote() << "receipt design: branch not read:"
                             << describeException(std::current_exception());
    }
    // `apply` captures the screen as a plain `this`, so it may run only while the screen exists.
    if (screen)
        apply(std::move(branch));
}

} // namespace

// Builds all the widgets first and only then connects the model and starts loading, because
// modelChanged touches the buttons, the panels and the preview. An empty `now` falls back to the
// system clock, in milliseconds since the epoch.
ReceiptDesignerScreen::ReceiptDesignerScreen(ReceiptDesignerServices services,
                                             QWidget* parent,
                                             std::function<qint64()> now)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_now(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_model(new ReceiptDesignerModel(m_services.templates, this))
{
    setObjectName(QStringLiteral("receiptDesignerScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);

    m_reset = new QPushButton(
        l10n.pick(QStringLiteral("Varsayılana dön"), QStringLiteral("Reset to default")), this);
    m_reset->setObjectName(QStringLiteral("design-reset"));
    m_reset->setProperty("variant", QStringLiteral("outlined"));
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_model->resetToDefaults();
        // The options panel receives its values only when it is built, and modelChanged does not
        // rebuild it for changed values. The forced rebuild is what makes the defaults show in its
        // fields.
        m_editorLoaded = false;
        rebuildEditor();
    });
    m_save = new QPushButton(l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save")), this);
    m_save->setObjectName(QStringLiteral("design-save"));
    m_save->setProperty("variant", QStringLiteral("filled"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachTask(saveDesign(QPointer<ReceiptDesignerScreen>(this), m_model)); });

    auto* choices = new QFrame(this);
    choices->setProperty("card", true);
    auto* flow = new FlowLayout(choices, 16, 12);
    flow->setContentsMargins(16, 16, 16, 16);
    m_kindChoice = new SegmentedChoice(
        QStringLiteral("design-kind"),
        {{PrintJobKind::kitchen, l10n.pick(QStringLiteral("Mutfak fişi"), QStringLiteral("Kitchen ticket"))},
         {PrintJobKind::bill, l10n.pick(QStringLiteral("Adisyon"), QStringLiteral("Bill"))},
         {PrintJobKind::receipt, l10n.pick(QStringLiteral("Tahsilat fişi"), QStringLiteral("Receipt"))}},
        m_model->kind(), [this](const QString& kind) { chooseKind(kind); }, choices);
    flow->addWidget(m_kindChoice);
    // The starting segment is fixed here and not read from the model, so the model has to start
    // with 80 mm as well. The handler treats each code other than "58" as 80 mm.
    flow->addWidget(new SegmentedChoice(
        QStringLiteral("design-paper"),
        {{QStringLiteral("58"), QStringLiteral("58 mm")}, {QStringLiteral("80"), QStringLiteral("80 mm")}},
        QStringLiteral("80"),
        [this](const QString& paper) {
            m_model->setPreviewPaper(paper == QLatin1String("58") ? PaperWidth::mm58 : PaperWidth::mm80);
        },
        choices));
    QWidget* note = mutedNote(
        l10n.pick(
            QStringLiteral(
                "Kağıt genişliği yalnızca önizleme içindir; gerçek genişlik yazıcı ayarından gelir."),
            QStringLiteral(
                "Paper width is for the preview only; the real width comes from the printer settings.")),
        choices);
    note->setMinimumWidth(220);
    note->setMaximumWidth(420);
    flow->addWidget(note);

    m_panels = new QWidget(this);
    m_panelsLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_panels);
    m_panelsLayout->setContentsMargins(0, 0, 0, 0);
    m_panelsLayout->setSpacing(16);
    m_loading = new QFrame(m_panels);
    m_loading->setObjectName(QStringLiteral("design-loading"));
    m_loading->setProperty("card", true);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(24, 32, 24, 32);
    auto* busy = new BusyIndicator(32, 3, m_loading);
    busy->setColor(AppTheme::of(this).primary());
    loadingLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_editorHost = new QWidget(m_panels);
    auto* editorHostLayout = new QVBoxLayout(m_editorHost);
    editorHostLayout->setContentsMargins(0, 0, 0, 0);
    auto* paperBox = new QWidget(m_panels);
    auto* paperLayout = new QVBoxLayout(paperBox);
    paperLayout->setContentsMargins(8, 8, 8, 8);
    // The paper starts empty and gets its first content from updatePreview, once a document is
    // loaded.
    m_paper = new PreviewPaper(PreviewOutput{}, paperBox);
    m_paper->setObjectName(QStringLiteral("design-paper-preview"));
    paperLayout->addWidget(m_paper, 0, Qt::AlignHCenter);
    paperLayout->addStretch();
    m_previewPanel = new DataPanel(
        l10n.pick(QStringLiteral("Önizleme (örnek veri)"), QStringLiteral("Preview (sample data)")), {},
        paperBox, nullptr, true, m_panels);
    // arrangePanels relies on this order. Left to right it puts the preview at the right of the
    // editor, and bottom to top it puts the preview above it. The stretch of 1 gives the editor
    // the space left over.
    m_panelsLayout->addWidget(m_loading);
    m_panelsLayout->addWidget(m_editorHost, 1);
    m_panelsLayout->addWidget(m_previewPanel);

    PageLayout::Options page;
    page.title = l10n.pick(QStringLiteral("Fiş tasarımı"), QStringLiteral("Receipt design"));
    page.subtitle = l10n.pick(QStringLiteral("Mutfak, adisyon ve tahsilat fişinin görünümü"),
                              QStringLiteral("Look of kitchen tickets, bills and receipts"));
    page.headerActions = {m_reset, m_save};
    page.sections = {choices, m_panels};
    page.lastSectionMinHeight = 480;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageLayout(std::move(page), this));

    // Connected before reload starts, so that none of its changes is missed. The direct call sets
    // the waiting state at once: busy card shown, editor and preview hidden, reset disabled.
    connect(m_model, &ReceiptDesignerModel::changed, this, &ReceiptDesignerScreen::modelChanged);
    modelChanged();
    detachTask(m_model->reload());
    detachTask(loadBranch(this, &m_services.database, [this](std::optional<Branch> branch) {
        m_branch = std::move(branch);
        // The branch is not part of the model, so its arrival raises no changed signal and the
        // preview has to be redrawn here.
        updatePreview();
    }));
}

ReceiptDesignerScreen::~ReceiptDesignerScreen() = default;

void ReceiptDesignerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangePanels();
}

// Sets the direction and sizes for the current width. It runs on each resize and after each editor
// rebuild, and repeating it with the same width gives the same result.
void ReceiptDesignerScreen::arrangePanels()
{
    const bool side = width() >= sideBySideFrom;
    // Stacked, the preview comes first.
    m_panelsLayout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
    // QWIDGETSIZE_MAX is Qt's value for lifting a fixed width, so the stacked preview can use the
    // whole width again after having been held at 460.
    m_previewPanel->setFixedWidth(side ? previewPanelWidth : QWIDGETSIZE_MAX);
    m_previewPanel->setBounded(side);
    // A resize can arrive before the first document has loaded, when there is no editor panel yet.
    if (m_editor)
        m_editor->setBounded(side);
}

// Brings the screen in line with the model after each change. A missing document shows the busy
// card; a loaded one shows the editor and a fresh preview.
void ReceiptDesignerScreen::modelChanged()
{
    const bool loaded = m_model->edited().has_value();
    m_reset->setEnabled(loaded);
    m_save->setEnabled(m_model->canSave());
    m_loading->setVisible(!loaded);
    m_editorHost->setVisible(loaded);
    m_previewPanel->setVisible(loaded);
    if (!loaded) {
        // Makes the next document build a new editor even if its view and elements equal the old
        // ones. Without this the options panel could keep the previous document's values.
        m_editorLoaded = false;
        return;
    }
    // An edit in the options view leaves the panel standing, so a text field keeps its cursor
    // while the user types. In the layout view a changed element list needs new rows, and a change
    // of view needs the other panel.
    if (!m_editorLoaded || m_editorView != int(m_model->view()) ||
        (m_model->view() == ReceiptDesignerModel::View::layout && m_editorBlocks != shownBlocks()))
        rebuildEditor();
    updatePreview();
}

// Bills and receipts share one section order; only kitchen tickets have their own.
const QList<ReceiptSection>& ReceiptDesignerScreen::sectionOrder() const
{
    return m_model->kind() == PrintJobKind::kitchen ? kitchenSectionOrder() : billSectionOrder();
}

// The elements as the list displays them. Positions reported by the list count in this order, not
// in the stored `blocks`, so code that takes an index must look it up here.
QList<TemplateBlock> ReceiptDesignerScreen::shownBlocks() const
{
    if (!m_model->edited())
        return {};
    return orderTemplateBlocks(m_model->edited()->blocks, sectionOrder());
}

// Replaces the whole editor panel with one for the current view, and does nothing while no
// document is loaded.
void ReceiptDesignerScreen::rebuildEditor()
{
    if (!m_model->edited())
        return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool layoutView = m_model->view() == ReceiptDesignerModel::View::layout;
    // These three record what the panel is built from; modelChanged compares them with the model
    // to decide on the next rebuild.
    m_editorLoaded = true;
    m_editorView = int(m_model->view());
    m_editorBlocks = shownBlocks();

    QWidget* body = nullptr;
    if (layoutView) {
        TemplateBlockList::Actions actions;
        actions.changed = [this](QList<TemplateBlock> blocks) { setBlocks(std::move(blocks)); };
        // Tapping a section leads to the options view, where its settings are, instead of opening
        // an element dialog.
        actions.sectionTapped = [this] { m_model->setView(ReceiptDesignerModel::View::options); };
        actions.editTapped = [this](int index) { editBlock(index); };
        actions.addText = [this] { addText(); };
        actions.addImage = [this] { addImage(); };
        body = new TemplateBlockList(m_editorBlocks, std::move(actions), m_editorHost);
    } else {
        TemplateOptionsPanel::Actions actions;
        actions.settingsChanged = [this](ReceiptTemplateSettings settings) {
            m_model->setEdited(std::move(settings));
        };
        actions.headerEdited = [this](QString text) { m_model->setHeaderText(std::move(text)); };
        actions.footerEdited = [this](QString text) { m_model->setFooterText(std::move(text)); };
        // The panel gets the current values once. From then on its edits flow only towards the
        // model, through the actions above.
        body = new TemplateOptionsPanel(m_model->kind(), *m_model->edited(), m_model->headerText(),
                                        m_model->footerText(), std::move(actions), m_editorHost);
    }
    auto* tab = new SegmentedChoice(
        QStringLiteral("design-tab"),
        {{QStringLiteral("layout"), l10n.pick(QStringLiteral("Düzen"), QStringLiteral("Layout"))},
         {QStringLiteral("options"), l10n.pick(QStringLiteral("Seçenekler"), QStringLiteral("Options"))}},
        viewCode(m_model->view()),
        [this](const QString& view) {
            m_model->setView(view == QLatin1String("layout") ? ReceiptDesignerModel::View::layout
                                                             : ReceiptDesignerModel::View::options);
        },
        m_editorHost);
    auto* panel =
        new DataPanel(layoutView ? l10n.pick(QStringLiteral("Düzen"), QStringLiteral("Layout"))
                                 : l10n.pick(QStringLiteral("Seçenekler"), QStringLiteral("Options")),
                      {tab}, body, nullptr, true, m_editorHost);
    panel->setObjectName(QStringLiteral("design-editor"));
    // The old panel may hold the button that led here: it goes once control is back in the loop.
    clearLayout(m_editorHost->layout());
    m_editorHost->layout()->addWidget(panel);
    m_editor = panel;
    // The new panel has not been told yet whether it stands beside the preview or under it;
    // otherwise that would wait for the next resize.
    arrangePanels();
}

// Draws the sample with the model's current settings and preview paper, in the UI's language. The
// time is read anew for each drawing. With no settings the paper keeps what it showed.
void ReceiptDesignerScreen::updatePreview()
{
    const std::optional<ReceiptTemplateSettings> current = m_model->currentSettings();
    if (!current)
        return;
    const QString locale = AppLocalizations::of(this).language() == AppLanguage::tr ? QStringLiteral("tr")
                                                                                    : QStringLiteral("en");
    m_paper->setOutput(
        designerSampleOutput(m_model->kind(), *current, m_model->previewPaper(), m_branch, locale, m_now()));
}

void ReceiptDesignerScreen::chooseKind(const QString& kind)
{
    // The coroutine receives its own copy of `kind`, since the reference may not outlive the
    // click.
    detachTask(switchKind(this, m_kindChoice, m_model, kind));
}

// The way in for each change to the elements; the other settings are carried over unchanged. Say
// the saved list is one text and the shown list is that text plus the sections. Adding an image
// and deleting it gives the shown list again, so the saved list with its single text is stored,
// not the filled one.
void ReceiptDesignerScreen::setBlocks(QList<TemplateBlock> blocks)
{
    if (!m_model->edited())
        return;
    ReceiptTemplateSettings edited = *m_model->edited();
    // The list shows the saved elements with their sections filled in: back to that, it is the
    // saved list again, so an edit undone leaves nothing to save.
    if (const auto& saved = m_model->saved();
        saved && blocks == orderTemplateBlocks(saved->blocks, sectionOrder()))
        blocks = saved->blocks;
    edited.blocks = std::move(blocks);
    m_model->setEdited(std::move(edited));
}

namespace {

// Waits for an element dialog and passes its result on. `apply` decides what happens with it:
// addText appends the element, editBlock replaces one. An empty result changes nothing.
QCoro::Task<void> appendEdited(QPointer<ReceiptDesignerScreen> screen,
                               QCoro::Task<std::optional<TemplateBlock>> editing,
                               std::function<void(TemplateBlock)> apply)
{
    const std::optional<TemplateBlock> block = co_await std::move(editing);
    // The screen is tested first because `apply` works on it through a plain `this`.
    if (screen && block)
        apply(*block);
}

// Two waits in a row, first for the image and then for its dialog. The screen may close during
// either, so it is tested after both.
QCoro::Task<void> importThenEdit(QPointer<ReceiptDesignerScreen> screen,
                                 PickImageFile pick,
                                 std::function<void(TemplateBlock)> apply)
{
    QCoro::Task<std::optional<QString>> importing = importLogoImage(screen, pick);
    const std::optional<QString> data = co_await std::move(importing);
    if (!screen || !data)
        co_return;
    // The imported image is only a draft inside the dialog until a block comes back, so leaving
    // the dialog without one adds nothing to the design.
    QCoro::Task<std::optional<TemplateBlock>> editing =
        editTemplateBlock(screen, TemplateBlock(TemplateImageBlock(*data, 60, ReceiptAlign::center)), pick);
    const std::optional<TemplateBlock> block = co_await std::move(editing);
    if (screen && block)
        apply(*block);
}

} // namespace

void ReceiptDesignerScreen::addText()
{
    // shownBlocks is read when the dialog has finished, not when it opens, so the text joins the
    // list as it stands then.
    detachTask(
        appendEdited(this, editTemplateBlock(this, TemplateBlock(TemplateTextBlock{}), m_services.pickImage),
                     [this](TemplateBlock block) { setBlocks(appendTemplateBlock(shownBlocks(), block)); }));
}

void ReceiptDesignerScreen::addImage()
{
    // As with a text, the list is read only once the image has been picked and edited.
    detachTask(importThenEdit(this, m_services.pickImage, [this](TemplateBlock block) {
        setBlocks(appendTemplateBlock(shownBlocks(), block));
    }));
}

// Ignores a position outside the shown list and elements that cannot be edited, such as a stale
// index from an older list.
void ReceiptDesignerScreen::editBlock(int index)
{
    const QList<TemplateBlock> blocks = shownBlocks();
    if (index < 0 || index >= blocks.size() || !isEditableBlock(blocks[index]))
        return;
    const TemplateBlock original = blocks[index];
    // Position and content must both still match. If element 3 was tapped and the list has since
    // shrunk to three entries, 3 < 3 fails and the edit is dropped; the same happens if another
    // element now stands at 3. The lower bound was checked before the dialog opened.
    detachTask(appendEdited(this, editTemplateBlock(this, original, m_services.pickImage),
                            [this, index, original](TemplateBlock block) {
                                // Only while the element is still where it was tapped.
                                const QList<TemplateBlock> now = shownBlocks();
                                if (index < now.size() && now[index] == original)
                                    setBlocks(replaceTemplateBlockAt(now, index, block));
                            }));
}
