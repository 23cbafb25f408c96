/*
 * Shows samples of the app's widgets above a sample product list that can be searched, filtered,
 * paged, edited and deleted from. The state sits in m_model: a control's handler changes the model
 * first and then, where the list is affected, calls refreshList, which builds the rows anew and
 * brings the subtitle, filter count and page bar into line. Adding, editing and deleting are
 * coroutines that wait for a dialog and touch the model only after a confirmed answer, with the
 * page still there. The showcase part is built once, and its samples update themselves.
 */
#include "backoffice/ui/DesignCatalogScreen.h"

#include "core/money/MoneyFormatter.h"
#include "pos/ui/TableStatusChip.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FilterButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/MoneyField.h"
#include "shell/ui/PageHeader.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/PaginationBar.h"
#include "shell/ui/PinKeypad.h"
#include "shell/ui/ProductTile.h"
#include "shell/ui/SearchField.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A showcase section: its heading in capitals, muted, then the example.
QWidget* showcaseSection(const QString& heading, QWidget* example, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = makeLabel(heading.toUpper(), TextStyle::labelMedium, section);
    QFont font = title->font();
    // The font is a copy, so the spacing takes effect only through the setFont below. It is
    // absolute, 1.1 pixels between letters whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    title->setFont(font);
    setMuted(title);
    layout->addWidget(title);
    // Callers build the example without a parent; from here on the section owns it and deletes it.
    example->setParent(section);
    layout->addWidget(example);
    // Takes up spare height, so the heading and its example stay together at the top when the
    // section is given more room than it needs.
    layout->addStretch();
    return section;
}

// The number badge of a sample row, muted for an inactive row.
class NumberBadge final : public QWidget
{
public:
    NumberBadge(int number, bool active, QWidget* parent)
        : QWidget(parent)
        , m_number(number)
        , m_active(active)
    {
        // A square widget makes the ellipse in paintEvent a circle.
        setFixedSize(36, 36);
        setFont(textFont(TextStyle::labelLarge, 600));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colours are looked up at each paint rather than kept, so a repaint uses the theme
        // then in force.
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the disc has no outline. The pen is set again below for the number, which
        // is drawn last so that it lies on top of the disc.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_active ? theme.primaryContainer() : theme.outlineVariant());
        painter.drawEllipse(rect());
        painter.setPen(m_active ? theme.primary() : AppColors::of(this).muted);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_active;
};

// A sample row: tapping it anywhere but its delete button opens the editor.
class SampleRow final : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves painting to its subclasses, so this override is required. It fills
    // the background under the pointer and nothing else; the row's content is drawn by its child
    // widgets.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::of(this).subtleSurface);
    }
};

} // namespace

// The language is read once from the parent, for the model and for m_turkish, and the labels made
// here are not renewed later. The order matters at the end: refreshList uses the filter button,
// page bar, list panel and page layout, so it runs after all of them exist.
DesignCatalogScreen::DesignCatalogScreen(QWidget* parent)
    : QWidget(parent)
    , m_model(AppLocalizations::of(parent).isTurkish())
    , m_turkish(AppLocalizations::of(parent).isTurkish())
{
    setObjectName(QStringLiteral("designCatalogScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);

    m_search = new SearchField(
        QString(),
        [this](const QString& text) {
            m_model.setSearch(text);
            m_search->setValue(text);
            refreshList();
        },
        eventLoopDelayTimers(), this);
    // Takes three steps: one builds the panel's content, one applies the pending choice and one
    // clears the filter. The texts are captured by value because the content is built after the
    // constructor has returned.
    m_filter = new FilterButton(
        0,
        [this, l10n](QWidget* panelParent) {
            // Starts from the pending value and writes back to the pending value alone. Flipping
            // the switch leaves the list as it is until applyFilter runs.
            auto* toggle = new ToggleSwitch(
                l10n.pick(QStringLiteral("Yalnızca aktif ürünler"), QStringLiteral("Active products only")),
                m_model.pendingActiveOnly(), panelParent);
            toggle->setObjectName(QStringLiteral("activeOnlySwitch"));
            connect(toggle, &QAbstractButton::toggled, this,
                    [this](bool on) { m_model.setPendingActiveOnly(on); });
            return toggle;
        },
        [this] {
            m_model.applyFilter();
            refreshList();
        },
        [this] {
            m_model.clearFilter();
            refreshList();
        },
        this);
    auto* add = new QPushButton(appIcon(AppIcon::add, theme.onPrimary()),
                                l10n.pick(QStringLiteral("Yeni Ürün"), QStringLiteral("New Product")), this);
    add->setObjectName(QStringLiteral("newProductButton"));
    add->setProperty("variant", QStringLiteral("filled"));
    // A negative position tells editRow to add a row instead of changing one.
    connect(add, &QPushButton::clicked, this, [this] { editRow(-1); });

    // The callbacks tell the model what was asked for; refreshList then sets the bar from the
    // model, so the bar and the rows come from the same state.
    m_pagination = new PaginationBar(
        [this](int page) {
            m_model.setPage(page);
            refreshList();
        },
        [this](int pageSize) {
            m_model.setPageSize(pageSize);
            refreshList();
        },
        this);
    // The panel starts without a body; refreshList supplies the first one at the end of the
    // constructor and a new one on each later call.
    m_list = new DataPanel(l10n.pick(QStringLiteral("Örnek liste"), QStringLiteral("Sample list")), {},
                           nullptr, m_pagination, true, this);
    m_list->setObjectName(QStringLiteral("sampleList"));

    m_layout =
        new PageLayout({l10n.pick(QStringLiteral("Tasarım Kataloğu"), QStringLiteral("Design Catalog")),
                        m_model.subtitle(),
                        {m_search, m_filter, add},
                        {makeShowcase(this), m_list},
                        360,
                        false},
                       this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layout);
    refreshList();
}

// Runs while the arguments for the page layout are being put together, so m_layout isn't set yet:
// nothing here may call refreshList during the build. The examples are made without a parent and
// handed to showcaseSection, which takes them over.
QWidget* DesignCatalogScreen::makeShowcase(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("showcase"));
    card->setProperty("card", true);
    auto* flow = new FlowLayout(card, 32, 24);
    flow->setItemsAlignedTop(true);
    flow->setContentsMargins(20, 20, 20, 20);

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    auto* primary =
        new QPushButton(l10n.pick(QStringLiteral("Birincil"), QStringLiteral("Primary")), buttons);
    primary->setProperty("variant", QStringLiteral("filled"));
    // Left without a variant property, unlike its two neighbours, so it shows the default button
    // style.
    auto* white =
        new QPushButton(l10n.pick(QStringLiteral("Beyaz buton"), QStringLiteral("White button")), buttons);
    auto* danger = new QPushButton(l10n.pick(QStringLiteral("Tehlikeli"), QStringLiteral("Danger")), buttons);
    danger->setProperty("variant", QStringLiteral("danger"));
    for (QPushButton* button : {primary, white, danger})
        buttonRow->addWidget(button);
    flow->addWidget(
        showcaseSection(l10n.pick(QStringLiteral("Butonlar"), QStringLiteral("Buttons")), buttons, card));

    auto* statuses = new QWidget;
    auto* statusFlow = new FlowLayout(statuses, 8, 8);
    // Fixed sample counts, one for each status shown; they are not read from real tables.
    const std::pair<TableStatus, int> counts[] = {{TableStatus::empty, 2},
                                                  {TableStatus::occupied, 5},
                                                  {TableStatus::billRequested, 8},
                                                  {TableStatus::reserved, 11}};
    for (const auto& [status, count] : counts)
        statusFlow->addWidget(new TableStatusChip(status, count, statuses));
    // Limits how wide the section can grow, so the chips don't claim one long line on a wide
    // screen.
    statuses->setMaximumWidth(420);
    flow->addWidget(showcaseSection(
        l10n.pick(QStringLiteral("Masa durumları"), QStringLiteral("Table statuses")), statuses, card));

    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(chips, 8, 8);
    const std::pair<QString, AppIcon> categories[] = {{QStringLiteral("Tümü / All"), AppIcon::apps},
                                                      {QStringLiteral("İçecek"), AppIcon::drink},
                                                      {QStringLiteral("Burger"), AppIcon::fastfood},
                                                      {QStringLiteral("Tatlı"), AppIcon::dessert}};
    QList<ChipButton*> chipButtons;
    // The bound repeats the size of the categories array, here and in the loop below; a new
    // category means changing both.
    for (int i = 0; i < 4; ++i) {
        auto* chip =
            new ChipButton(categories[i].first, i == m_model.selectedChip(), categories[i].second, chips);
        chip->setObjectName(QStringLiteral("categoryChip-%1").arg(i));
        chipButtons.append(chip);
        chipFlow->addWidget(chip);
    }
    // A second loop is needed because each handler captures the button list by value. Connected in
    // the first loop, the handler of chip 0 would hold a list with itself alone and could not
    // switch off the others. With the full list, a click on chip 2 selects it and deselects 0, 1
    // and 3.
    for (int i = 0; i < 4; ++i) {
        connect(chipButtons[i], &QAbstractButton::clicked, this, [this, chipButtons, i] {
            m_model.selectChip(i);
            for (int j = 0; j < chipButtons.size(); ++j)
                chipButtons[j]->setSelected(j == i);
        });
    }
    chips->setMaximumWidth(420);
    flow->addWidget(showcaseSection(
        l10n.pick(QStringLiteral("Kategori çipleri"), QStringLiteral("Category chips")), chips, card));

    auto* pad = new QWidget;
    pad->setFixedWidth(260);
    auto* padColumn = new QVBoxLayout(pad);
    padColumn->setContentsMargins(0, 0, 0, 0);
    padColumn->setSpacing(8);
    m_numberPadText = makeLabel(m_model.numberPadText(), TextStyle::headlineSmall, pad);
    m_numberPadText->setObjectName(QStringLiteral("numberPadText"));
    m_numberPadText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    padColumn->addWidget(m_numberPadText);
    // The display is set from the model after each key rather than edited here, so the model alone
    // decides what a key does to the text. The three handlers below copy this lambda, as the local
    // one is gone when a key is pressed.
    auto showPad = [this] { m_numberPadText->setText(m_model.numberPadText()); };
    padColumn->addWidget(new PinKeypad({[this, showPad](QChar digit) {
                                            m_model.numberPadDigit(digit);
                                            showPad();
                                        },
                                        [this, showPad] {
                                            m_model.numberPadBackspace();
                                            showPad();
                                        },
                                        [this, showPad] {
                                            m_model.numberPadComma();
                                            showPad();
                                        }},
                                       52, pad));
    flow->addWidget(showcaseSection(
        l10n.pick(QStringLiteral("Sayı tuş takımı"), QStringLiteral("Number pad")), pad, card));

    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(12);
    for (const auto& [name, price] : {std::pair{QStringLiteral("Double Cheeseburger"), Money(28900)},
                                      std::pair{QStringLiteral("Karışık Pizza"), Money(32000)}}) {
        auto* tile = new ProductTile(
            {name, price, AppIcon::fastfood, QStringLiteral("ID: 402"), std::nullopt, {}, {}}, tiles);
        // Both tiles get the same fixed size, so the length of a name cannot make one larger than
        // the other.
        tile->setFixedSize(180, 220);
        tileRow->addWidget(tile);
    }
    flow->addWidget(showcaseSection(
        l10n.pick(QStringLiteral("Ürün kartları"), QStringLiteral("Product cards")), tiles, card));
    return card;
}

// Redraws what depends on the model: subtitle, filter count, rows and page bar. It has to follow
// each model change that affects the list, because the row buttons hold positions that are right
// only for the state they were built from.
void DesignCatalogScreen::refreshList()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    const MoneyFormatter formatter = MoneyFormatter::forLocale(l10n.locale());
    m_layout->header()->setSubtitle(m_model.subtitle());
    m_filter->setActiveCount(m_model.activeFilterCount());

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("sampleRows"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list->setBody(body);
    // These are positions in the model's full row list, not places on the page. If 3 and 7 are
    // visible, the second row drawn carries 7, so editing or deleting it reaches the right item
    // under any search, filter or page.
    const QList<int> visible = m_model.visibleRows();
    for (int position : visible) {
        const DesignSampleItem& item = m_model.rows()[position];
        auto* row = new SampleRow(body);
        row->setObjectName(QStringLiteral("sampleRow-%1").arg(item.number));
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(20, 10, 12, 10);
        line->setSpacing(12);
        line->addWidget(new NumberBadge(item.number, item.active, row));
        // The name gets the spare width and is shortened when it doesn't fit, so the price and the
        // delete button keep their place at the right edge.
        auto* name = new ElidedLabel(DesignCatalogModel::displayName(item, m_turkish), row);
        applyTextStyle(name, TextStyle::bodyLarge);
        line->addWidget(name, 1);
        auto* price = makeLabel(formatter.formatMoney(item.price), TextStyle::titleSmall, row);
        price->setObjectName(QStringLiteral("samplePrice"));
        line->addWidget(price);
        auto* remove = new QPushButton(appIcon(AppIcon::deleteBin, theme.error(), 20),
                                       l10n.pick(QStringLiteral("Sil"), QStringLiteral("Delete")), row);
        remove->setObjectName(QStringLiteral("sampleDelete-%1").arg(item.number));
        remove->setProperty("variant", QStringLiteral("dangerText"));
        line->addWidget(remove);
        // The delete button is a child of the row and takes its own clicks, so pressing it doesn't
        // also open the editor. Both handlers capture the position, not the item, since the item
        // belongs to the model and may change before a click.
        connect(remove, &QPushButton::clicked, this, [this, position] { deleteRow(position); });
        connect(row, &QAbstractButton::clicked, this, [this, position] { editRow(position); });
        column->addWidget(row);
        column->addWidget(makeDivider(body));
    }
    // Reached when the model gives no visible rows, and then this notice is the body's whole
    // content.
    if (visible.isEmpty()) {
        column->addWidget(new EmptyState(
            AppIcon::inbox, l10n.pick(QStringLiteral("Kayıt bulunamadı"), QStringLiteral("No records found")),
            l10n.pick(QStringLiteral("Arama veya filtreleri değiştirmeyi deneyin."),
                      QStringLiteral("Try changing the search or filters.")),
            nullptr, body));
    }
    // Keeps a short list at the top of the panel instead of spreading its rows over the height.
    column->addStretch();
    m_pagination->setState(m_model.shownPage(), m_model.pageCount(), m_model.pageSize());
}

// Opens the editor for the row at the position, or for a new one if it is negative. A zero or
// higher position must be a valid index, as the row is read at once. The price and the active flag
// are what a save writes to the model.
QCoro::Task<void> DesignCatalogScreen::editRow(int position)
{
    QPointer<DesignCatalogScreen> self(this);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool isNew = position < 0;
    // A copy, because the dialog uses it while the model stays free to change. A new row starts at
    // a zero price and active.
    const DesignSampleItem original =
        isNew ? DesignSampleItem{0, Money::zero, true} : m_model.rows()[position];
    // Working copies shared between the dialog's form, which writes them, and this coroutine,
    // which reads them after the dialog has closed. Cancelling simply drops them, and the model
    // has seen nothing of the edits.
    auto price = std::make_shared<Money>(original.price);
    auto active = std::make_shared<bool>(original.active);
    // Copied to a local so that the body lambda needs no pointer to the page.
    const bool turkish = m_turkish;

    AppDialogOptions options;
    options.title = isNew ? l10n.pick(QStringLiteral("Yeni Ürün"), QStringLiteral("New Product"))
                          : l10n.pick(QStringLiteral("Ürünü Düzenle"), QStringLiteral("Edit Product"));
    options.objectName = QStringLiteral("rowEditor");
    options.body = [l10n, isNew, original, price, active, turkish](QWidget* parent) {
        auto* form = new QWidget(parent);
        auto* layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Ürün adı"), QStringLiteral("Product name")),
                                    TextStyle::labelLarge, form));
        auto* name =
            new QLineEdit(isNew ? QString() : DesignCatalogModel::displayName(original, turkish), form);
        name->setObjectName(QStringLiteral("rowEditorName"));
        name->setMaxLength(120);
        layout->addWidget(name);
        // The field reports changes through its callback, so a price left alone keeps the starting
        // value already in the holder.
        auto* money = new MoneyField(
            l10n.pick(QStringLiteral("Fiyat"), QStringLiteral("Price")), original.price,
            [price](Money amount) { *price = amount; }, form);
        money->setObjectName(QStringLiteral("rowEditorPrice"));
        layout->addWidget(money);
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Kategori"), QStringLiteral("Category")),
                                    TextStyle::labelLarge, form));
        auto* category = new QComboBox(form);
        category->addItems(
            {QStringLiteral("Burger"), QStringLiteral("Pizza"), QStringLiteral("Tatlı / Dessert")});
        layout->addWidget(category);
        auto* toggle = new ToggleSwitch(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")),
                                        original.active, form);
        toggle->setObjectName(QStringLiteral("rowEditorActive"));
        // The form is the context of the connection, which therefore ends when the form is
        // destroyed.
        QObject::connect(toggle, &QAbstractButton::toggled, form, [active](bool on) { *active = on; });
        layout->addWidget(toggle);
        return form;
    };
    QCoro::Task<bool> editing = showAppDialog(this, std::move(options));
    const bool saved = co_await std::move(editing);
    // The page may have gone while the dialog was open. The model is one of its members, so this
    // has to be checked before the model is used.
    if (!saved || !self)
        co_return;
    // Position -1 from the New Product button adds a row; position 7 from a list row updates the
    // item at index 7.
    if (isNew)
        m_model.addRow(*price, *active);
    else
        m_model.updateRow(position, *price, *active);
    refreshList();
    showSavedSnackBar(this);
}

// Asks first and removes the row after a yes. The position has to be a valid index on entry and
// still mean the same row after the answer, so the rows must not be added to or removed from while
// the question is open.
QCoro::Task<void> DesignCatalogScreen::deleteRow(int position)
{
    QPointer<DesignCatalogScreen> self(this);
    // Read before the question, which names the item to be deleted.
    const QString name = DesignCatalogModel::displayName(m_model.rows()[position], m_turkish);
    QCoro::Task<bool> asking = confirmDelete(this, name);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self)
        co_return;
    m_model.removeRow(position);
    // The remaining rows may have moved up, so the list is rebuilt at once to give its buttons
    // their new positions.
    refreshList();
    SnackBar::show(this,
                   AppLocalizations::of(this).pick(QStringLiteral("Silindi"), QStringLiteral("Deleted")));
}
