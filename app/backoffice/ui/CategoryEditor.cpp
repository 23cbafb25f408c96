/*
 * Opens a panel for creating or changing a menu category. editCategory first waits for an editor
 * session, then shows a CategoryForm bound to the session's state. The form's controls write each
 * pick straight into that state, so the panel's write step only has to call the session's save and
 * reads nothing from the widgets.
 */
#include "backoffice/ui/CategoryEditor.h"

#include "backoffice/CategoryEditorSession.h"
#include "backoffice/VatRate.h"
#include "backoffice/ui/CategoryIcon.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ColorSwatchPicker.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/TranslatedNameField.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

CategoryForm::CategoryForm(CategoryEditorState& state, TranslationRepository& translations, QWidget* parent)
    : EditorForm(parent)
    , m_state(state)
    , m_name(new TranslatedNameField(state.names(), translations, this))
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    fields()->addWidget(m_name);

    auto* vat = new FormDropDown(QStringLiteral("category-vat"),
                                 l10n.pick(QStringLiteral("KDV oranı"), QStringLiteral("VAT rate")), this);
    for (const qint64 rate : vatRateChoices())
        vat->addEntry(formatVatRate(rate), rate);
    // Selected before the signal is connected, so showing the stored rate cannot count as a pick.
    vat->select(state.shownVatChoice());
    connect(vat, &FormDropDown::picked, this,
            [this](const QVariant& value) { m_state.setVatRateBp(value.toLongLong()); });
    fields()->addWidget(vat);

    fields()->addWidget(new SectionHeader(l10n.pick(QStringLiteral("Renk"), QStringLiteral("Colour")), this));
    fields()->addWidget(new ColorSwatchPicker(
        state.color(), [this](const QString& colour) { m_state.setColor(colour); }, this));

    fields()->addWidget(new SectionHeader(l10n.pick(QStringLiteral("İkon"), QStringLiteral("Icon")), this));
    auto* icons = new QWidget(this);
    auto* flow = new FlowLayout(icons, 8, 8);
    // The icons take the theme's colour, not the category's, so picking another swatch needs no
    // redraw here.
    const QColor iconColour = AppTheme::of(parent).onSurface();
    for (const QString& key : categoryIconKeys()) {
        auto* button = new QToolButton(icons);
        button->setObjectName(QStringLiteral("category-icon-") + key);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(QIcon(categoryIconFor(key, iconColour, 22, devicePixelRatioF())));
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(44, 44);
        button->setToolTip(key);
        // A click flips a checkable button by itself, so a second click on the chosen icon would
        // clear it; showIconChoice sets the buttons from the state again. setChecked does not emit
        // clicked, so that call does not lead back here.
        connect(button, &QToolButton::clicked, this, [this, key] {
            m_state.setIcon(key);
            showIconChoice();
        });
        flow->addWidget(button);
        m_iconButtons.insert(key, button);
    }
    // Has to follow the loop, which fills m_iconButtons.
    showIconChoice();
    fields()->addWidget(icons);

    auto* active = new ToggleSwitch(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")),
                                    state.isActive(), this);
    active->setObjectName(QStringLiteral("category-active"));
    connect(active, &ToggleSwitch::toggled, this, [this](bool on) { m_state.setActive(on); });
    fields()->addWidget(active);
    fields()->addStretch(1);
}

// Returns true when the state refuses nothing. A refusal always concerns the name, so it is shown
// at the name field and false is returned.
bool CategoryForm::showChecks()
{
    const std::optional<NameRefusal> refused = m_state.checks();
    if (refused)
        m_name->showRefusal(*refused);
    return !refused;
}

// Goes through all the buttons because they are in no exclusive group: checking one would not
// release the one picked before.
void CategoryForm::showIconChoice()
{
    // A stored key outside the table selects no button, and stays until another is picked.
    for (auto it = m_iconButtons.cbegin(); it != m_iconButtons.cend(); ++it)
        it.value()->setChecked(it.key() == m_state.icon());
}

QCoro::Task<bool> editCategory(QWidget* context,
                               CatalogServices services,
                               std::optional<MenuCategory> category)
{
    // The page can be destroyed while the session is being opened; the pointer is then null and no
    // panel is shown.
    QPointer<QWidget> page(context);
    auto opening = CategoryEditorSession::open(services.catalog, services.translations, std::move(category));
    std::shared_ptr<CategoryEditorSession> session = co_await std::move(opening);
    if (!page)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    // The parameter was moved into open above, so the session's state is what tells an existing
    // category from a new one.
    panel.title = session->state().category()
                      ? l10n.pick(QStringLiteral("Kategoriyi Düzenle"), QStringLiteral("Edit Category"))
                      : l10n.pick(QStringLiteral("Yeni Kategori"), QStringLiteral("New Category"));
    panel.objectName = QStringLiteral("categoryEditor");
    // CategoryForm keeps a plain reference to the state. The shared pointer captured here, and the
    // one in this coroutine until the panel's task ends, keep that state alive.
    panel.form = [session](QWidget* parent) {
        return new CategoryForm(session->state(), session->translations(), parent);
    };
    panel.write = [session] { return session->save(); };
    co_return co_await showEditorPanel(page, std::move(panel));
}
