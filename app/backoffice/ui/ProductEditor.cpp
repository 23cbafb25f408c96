/*
 * Binds a product form to an editing session and runs the editor from loading to saving. Fields
 * are filled once from the session's state and each edit is written straight back to it, so saving
 * never has to collect values from widgets. The portion lines, the single price and the VAT
 * entries depend on other choices and are rebuilt from the state when those change. The coroutine
 * at the end opens the session first, turns to the category editor when it gets none, and
 * otherwise gives the panel two closures that share that session: one builds the form, one saves.
 */
#include "backoffice/ui/ProductEditor.h"

#include "backoffice/ModifierGroupType.h"
#include "backoffice/VatRate.h"
#include "backoffice/ui/CategoryEditor.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/MoneyField.h"
#include "shell/ui/NamePriceLine.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/TranslatedNameField.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Both the session and its state are held by reference, so the session must outlive the form.
// Members are initialised in the order of their declaration: m_state is bound before m_name reads
// the names through it.
ProductForm::ProductForm(ProductEditorSession& session, QWidget* parent)
    : EditorForm(parent)
    , m_session(session)
    , m_state(session.state())
    , m_name(new TranslatedNameField(m_state.names(), session.translations(), this))
{
    const ProductEditorState& state = m_state;
    const AppLocalizations l10n = AppLocalizations::of(parent);
    fields()->addWidget(m_name);

    m_category = new FormDropDown(QStringLiteral("product-category"),
                                  l10n.pick(QStringLiteral("Kategori"), QStringLiteral("Category")), this);
    for (const MenuCategory& category : state.categories())
        m_category->addEntry(category.name, category.id);
    // A category deleted on another device has no entry: none shows until another is picked.
    m_category->select(state.categoryId());
    // The first VAT entry quotes the rate of the current category, so the new category must be in
    // the state before the entries are rebuilt.
    connect(m_category, &FormDropDown::picked, this, [this](const QVariant& id) {
        m_state.setCategoryId(id.toString());
        showVatChoices();
    });
    fields()->addWidget(m_category);

    // The single price and the portions share one area, rebuilt when a portion comes or goes.
    m_portionArea = new QVBoxLayout;
    m_portionArea->setSpacing(12);

    auto* halves = new QHBoxLayout;
    halves->setSpacing(12);
    m_vat = new FormDropDown(QStringLiteral("product-vat"),
                             l10n.pick(QStringLiteral("KDV oranı"), QStringLiteral("VAT rate")), this);
    showVatChoices();
    // An invalid QVariant is the mark of the "From category" entry and is stored as no rate at
    // all, which lets the product follow its category; any other entry stores its own number.
    connect(m_vat, &FormDropDown::picked, this, [this](const QVariant& rate) {
        m_state.setVatRateBp(rate.isValid() ? std::optional<qint64>(rate.toLongLong()) : std::nullopt);
    });
    halves->addWidget(m_vat, 1, Qt::AlignTop);
    m_barcode = new FormTextField(QStringLiteral("product-barcode"),
                                  l10n.pick(QStringLiteral("Barkod"), QStringLiteral("Barcode")),
                                  state.barcode(), this);
    connect(m_barcode, &FormTextField::textEdited, this,
            [this](const QString& text) { m_state.setBarcode(text); });
    halves->addWidget(m_barcode, 1, Qt::AlignTop);

    // The single price stands right under the category, the portions after the VAT line.
    m_singlePriceSlot = new QVBoxLayout;
    // The slot is added while still empty to hold its place: showPortions can put the price field
    // in or take it out later without disturbing the order of the fields around it.
    fields()->addLayout(m_singlePriceSlot);
    fields()->addLayout(halves);
    fields()->addWidget(sectionWithAddButton(
        l10n.pick(QStringLiteral("Porsiyonlar"), QStringLiteral("Portions")),
        l10n.pick(QStringLiteral("Porsiyon ekle"), QStringLiteral("Add portion")),
        QStringLiteral("portion-add"),
        [this] {
            // The state changes first because showPortions draws only from it. The button stands
            // outside the widgets being rebuilt, so the rebuild can run right here, within the
            // click.
            m_state.addPortion();
            showPortions();
        },
        this));
    fields()->addLayout(m_portionArea);

    if (!state.groups().isEmpty()) {
        fields()->addWidget(new SectionHeader(
            l10n.pick(QStringLiteral("Seçenek grupları"), QStringLiteral("Modifier groups")), this));
        auto* chips = new QWidget(this);
        auto* flow = new FlowLayout(chips, 8, 8);
        for (const ModifierGroup& group : state.groups()) {
            auto* chip = new ChipButton(group.name + QStringLiteral(" · ") +
                                            modifierGroupTypeLabel(group.type, l10n.language()),
                                        state.isGroupSelected(group.id), std::nullopt, chips);
            chip->setObjectName(QStringLiteral("group-") + group.id);
            // Copied because the handler runs long after the loop's reference to the group has
            // gone.
            const QString id = group.id;
            connect(chip, &ChipButton::clicked, this, [this, chip, id] {
                // The chip is set from what the state answers after the change, not from its own
                // earlier look, so the two cannot drift apart.
                m_state.setGroupSelected(id, !m_state.isGroupSelected(id));
                chip->setSelected(m_state.isGroupSelected(id));
            });
            flow->addWidget(chip);
        }
        fields()->addWidget(chips);
    }

    auto* active = new ToggleSwitch(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")),
                                    state.isActive(), this);
    active->setObjectName(QStringLiteral("product-active"));
    connect(active, &ToggleSwitch::toggled, this, [this](bool on) { m_state.setActive(on); });
    fields()->addWidget(active);
    fields()->addStretch(1);
    // Runs last in construction: it needs both m_singlePriceSlot and m_portionArea in place.
    showPortions();
}

// Refills the whole list, since the text of its first entry changes with the category. Clearing
// also drops the selection, so it is restored from the state at the end: an own rate is selected
// by its value, no rate by index 0, where the category entry was added first.
void ProductForm::showVatChoices()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    m_vat->comboBox()->clear();
    m_vat->addEntry(l10n.pick(QStringLiteral("Kategoriden ("), QStringLiteral("From category (")) +
                        formatVatRate(m_state.currentCategory().kdvRateBp) + QLatin1Char(')'),
                    QVariant());
    for (const qint64 rate : vatRateChoices())
        m_vat->addEntry(formatVatRate(rate), rate);
    if (m_state.vatRateBp())
        m_vat->select(*m_state.vatRateBp());
    else
        m_vat->comboBox()->setCurrentIndex(0);
}

// Rebuilds the price field and all portion lines from the state, so it must follow each change in
// the number of portions. Plain edits of a name or price do not come through here; a rebuild would
// replace the very field being typed in.
void ProductForm::showPortions()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Null on the first call. Deletion waits for the event loop, so the old lines are hidden at
    // once; otherwise they would stand beside the new ones until then.
    if (m_portions) {
        m_portions->hide();
        m_portions->deleteLater();
    }
    // The map holds plain pointers to the lines just given up for deletion; showChecks must not
    // find them there.
    m_portionLines.clear();
    // The slot is empty while portions exist, and takeAt then returns null. A taken item belongs
    // to the caller, but deleting it does not delete its widget, so each is disposed of
    // separately.
    if (QLayoutItem* old = m_singlePriceSlot->takeAt(0)) {
        old->widget()->hide();
        old->widget()->deleteLater();
        delete old;
    }
    const QString priceLabel = l10n.pick(QStringLiteral("Fiyat"), QStringLiteral("Price"));
    if (m_state.showsSinglePrice()) {
        auto* price = new MoneyField(
            priceLabel, m_state.singlePrice(), [this](Money amount) { m_state.setSinglePrice(amount); },
            this);
        price->setObjectName(QStringLiteral("product-price"));
        m_singlePriceSlot->addWidget(price);
    }

    m_portions = new QWidget(this);
    auto* column = new QVBoxLayout(m_portions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_state.portions().isEmpty()) {
        auto* note =
            makeLabel(l10n.pick(QStringLiteral("Porsiyon eklenmezse ürün tek fiyatla satılır."),
                                QStringLiteral("Without portions the product is sold at a single price.")),
                      TextStyle::bodyMedium, m_portions);
        note->setObjectName(QStringLiteral("product-no-portions"));
        note->setWordWrap(true);
        setMuted(note);
        column->addWidget(note);
    }
    for (const PortionRow& portion : m_state.portions()) {
        // Handlers address a portion by its key, not by its position. With keys 1, 2 and 3,
        // removing 2 leaves the third line's handlers still writing to 3.
        const int key = portion.key;
        auto* line = new NamePriceLine(QStringLiteral("portion"), key,
                                       {l10n.pick(QStringLiteral("Ad"), QStringLiteral("Name")), priceLabel},
                                       portion.name, portion.price, m_portions);
        connect(line, &NamePriceLine::nameEdited, this,
                [this, key](const QString& name) { m_state.setPortionName(key, name); });
        connect(line, &NamePriceLine::priceChanged, this,
                [this, key](Money price) { m_state.setPortionPrice(key, price); });
        connect(line, &NamePriceLine::deleteClicked, this, [this, key] {
            m_state.removePortion(key);
            // After the click has been handled: the line itself is rebuilt.
            QMetaObject::invokeMethod(
                this, [this] { showPortions(); }, Qt::QueuedConnection);
        });
        column->addWidget(line);
        m_portionLines.insert(key, line);
    }
    m_portionArea->addWidget(m_portions);
}

// Asks the session for its checks and shows the refusals at the fields, returning whether all
// passed.
bool ProductForm::showChecks()
{
    const ProductChecks checks = m_session.check();
    const AppLanguage language = AppLocalizations::of(this).language();
    if (checks.name)
        m_name->showRefusal(*checks.name);
    for (auto line = m_portionLines.cbegin(); line != m_portionLines.cend(); ++line) {
        const auto refused = checks.portionNames.constFind(line.key());
        line.value()->nameField()->setError(refused == checks.portionNames.cend()
                                                ? std::nullopt
                                                : std::optional<QString>(refused->text(language)));
    }
    return checks.passed();
}

// Finds the field an error belongs to; null means that it concerns none of them.
FormField* ProductForm::fieldFor(const UserError& error)
{
    const std::optional<ProductField> field = ProductEditorSession::fieldOf(error);
    if (!field)
        return nullptr;
    switch (*field) {
    case ProductField::name:
        return m_name;
    case ProductField::category:
        return m_category;
    // Leaves the switch for the return below it, which gives the function a return value on each
    // path.
    case ProductField::barcode:
        break;
    }
    return m_barcode;
}

QCoro::Task<bool> editProduct(QWidget* context,
                              CatalogServices services,
                              std::optional<Product> product,
                              std::optional<QString> initialCategoryId)
{
    // The context may be destroyed while the session is loading; the guarded pointer then turns
    // null and the editor is not opened.
    QPointer<QWidget> page(context);
    auto opening = ProductEditorSession::open(services.catalog, services.translations, std::move(product),
                                              std::move(initialCategoryId));
    // Shared because the form's factory and the write function both capture it. This coroutine's
    // own share also lasts until the panel has completed, which covers the reference kept by the
    // form.
    std::shared_ptr<ProductEditorSession> session = co_await std::move(opening);
    if (!page)
        co_return false;
    if (!session) {
        // The result is false even if a category was saved here: the caller asked about a product,
        // and none was written.
        auto editing = editCategory(page, services, std::nullopt);
        co_await std::move(editing);
        co_return false;
    }
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    panel.title = session->state().product()
                      ? l10n.pick(QStringLiteral("Ürünü Düzenle"), QStringLiteral("Edit Product"))
                      : l10n.pick(QStringLiteral("Yeni Ürün"), QStringLiteral("New Product"));
    panel.objectName = QStringLiteral("productEditor");
    panel.width = 520;
    panel.form = [session](QWidget* parent) { return new ProductForm(*session, parent); };
    panel.write = [session] { return session->save(); };
    co_return co_await showEditorPanel(page, std::move(panel));
}
