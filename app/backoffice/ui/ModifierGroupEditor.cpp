/*
 * Builds the form that edits a modifier group and runs it in a side panel on top of an editing
 * session. Edits go straight from the widgets into the session's state; the option lines are
 * rebuilt from that state whenever one is added or removed. showChecks() takes the state's verdict
 * and spreads it over the fields. The session is opened first, and the panel's callbacks then
 * share it for building the form and for saving.
 */
#include "backoffice/ui/ModifierGroupEditor.h"

#include "backoffice/FieldRules.h"
#include "backoffice/ModifierGroupEditorSession.h"
#include "backoffice/ModifierGroupType.h"
#include "backoffice/TranslationRepository.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/MoneyField.h"
#include "shell/ui/NamePriceLine.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TranslatedNameField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The form keeps a reference to the state, not a copy, so the state must outlive it;
// editModifierGroup() sees to that by holding the session in the panel's callbacks.
ModifierGroupForm::ModifierGroupForm(ModifierGroupEditorState& state,
                                     TranslationRepository& translations,
                                     QWidget* parent)
    : EditorForm(parent)
    , m_state(state)
    , m_name(new TranslatedNameField(state.names(), translations, this))
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    fields()->addWidget(m_name);

    fields()->addWidget(new SectionHeader(l10n.pick(QStringLiteral("Tür"), QStringLiteral("Type")), this));
    QList<SegmentedChoice::Segment> types;
    for (const QLatin1String type :
         {modifierGroupType::choice, modifierGroupType::add, modifierGroupType::remove})
        types.append({QString(type), modifierGroupTypeLabel(QString(type), l10n.language())});
    // A stored type this build does not know shows as an extra, as it reads everywhere.
    const QString shownType =
        state.type() == modifierGroupType::choice || state.type() == modifierGroupType::remove
            ? state.type()
            : QString(modifierGroupType::add);
    // The shown type is only a display value: an unknown stored type selects the "add" segment,
    // but the constructor does not write that back to the state. The callback uses m_limits, which
    // is assigned further down, so it may run only once the form is built.
    fields()->addWidget(new SegmentedChoice(
        QStringLiteral("group-type"), types, shownType,
        [this](const QString& type) {
            m_state.setType(type);
            m_limits->setVisible(m_state.showsLimits());
        },
        this));

    // Both limits sit in one container so that a type change shows or hides them together. Hiding
    // keeps the typed texts, which reappear when the user switches back.
    m_limits = new QWidget(this);
    auto* halves = new QHBoxLayout(m_limits);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(12);
    m_minimum =
        new FormTextField(QStringLiteral("group-min"),
                          l10n.pick(QStringLiteral("En az seçim"), QStringLiteral("Minimum selection")),
                          state.minimumText(), m_limits);
    m_maximum = new FormTextField(QStringLiteral("group-max"),
                                  l10n.pick(QStringLiteral("En çok seçim (0 = sınırsız)"),
                                            QStringLiteral("Maximum selection (0 = unlimited)")),
                                  state.maximumText(), m_limits);
    for (FormTextField* field : {m_minimum, m_maximum})
        field->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The raw text goes into the state, even if it is no number; showChecks() is where a refusal
    // reaches the field.
    connect(m_minimum, &FormTextField::textEdited, this,
            [this](const QString& text) { m_state.setMinimumText(text); });
    connect(m_maximum, &FormTextField::textEdited, this,
            [this](const QString& text) { m_state.setMaximumText(text); });
    halves->addWidget(m_minimum, 1, Qt::AlignTop);
    halves->addWidget(m_maximum, 1, Qt::AlignTop);
    m_limits->setVisible(state.showsLimits());
    fields()->addWidget(m_limits);

    fields()->addWidget(sectionWithAddButton(
        l10n.pick(QStringLiteral("Seçenekler"), QStringLiteral("Options")),
        l10n.pick(QStringLiteral("Seçenek ekle"), QStringLiteral("Add option")), QStringLiteral("option-add"),
        [this] {
            m_state.addOption();
            showOptions();
        },
        this));
    // A fixed slot for the option lines: each rebuild puts its new container here, so it stays
    // between the section header and the stretch.
    m_optionArea = new QVBoxLayout;
    fields()->addLayout(m_optionArea);
    fields()->addStretch(1);
    showOptions();
}

// Replaces all option lines with new ones made from the state. It must run after every add or
// remove, since it also decides whether the delete buttons are enabled.
void ModifierGroupForm::showOptions()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_options) {
        // The old container is hidden at once so that it is not seen beside the new one, but
        // deleted only later, from the event loop.
        m_options->hide();
        m_options->deleteLater();
    }
    // These pointers belong to the container being discarded; left in the hash, showChecks() would
    // reach deleted lines.
    m_optionLines.clear();
    m_options = new QWidget(this);
    auto* column = new QVBoxLayout(m_options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const NamePriceLine::Labels labels{
        l10n.pick(QStringLiteral("Ad"), QStringLiteral("Name")),
        l10n.pick(QStringLiteral("Fiyat farkı"), QStringLiteral("Price difference"))};
    for (const ModifierOptionRow& option : m_state.options()) {
        // The handlers capture the row's key, not its position or the loop's reference. With keys
        // 4, 5 and 6, removing 5 leaves the other lines still editing rows 4 and 6.
        const int key = option.key;
        auto* line = new NamePriceLine(QStringLiteral("option"), key, labels, option.name, option.priceDelta,
                                       m_options);
        line->deleteButton()->setEnabled(m_state.canRemoveOption());
        connect(line, &NamePriceLine::nameEdited, this,
                [this, key](const QString& name) { m_state.setOptionName(key, name); });
        connect(line, &NamePriceLine::priceChanged, this,
                [this, key](Money price) { m_state.setOptionPriceDelta(key, price); });
        // The click comes from inside the line that the rebuild throws away, so the rebuild is
        // queued until the signal has returned. When the state refuses the removal, nothing is
        // rebuilt.
        connect(line, &NamePriceLine::deleteClicked, this, [this, key] {
            if (m_state.removeOption(key))
                QMetaObject::invokeMethod(
                    this, [this] { showOptions(); }, Qt::QueuedConnection);
        });
        column->addWidget(line);
        m_optionLines.insert(key, line);
    }
    m_optionArea->addWidget(m_options);
}

// Shows the state's current refusals at their fields and returns whether the checks passed. The
// result comes from the checks alone, not from what the widgets display.
bool ModifierGroupForm::showChecks()
{
    const ModifierGroupChecks checks = m_state.checks();
    const AppLanguage language = AppLocalizations::of(this).language();
    auto textOf = [language](const std::optional<UserError>& error) {
        return error ? std::optional<QString>(error->text(language)) : std::nullopt;
    };
    if (checks.name)
        m_name->showRefusal(*checks.name);
    // Hidden limit fields are skipped, so no message is put where the user cannot see it.
    if (m_state.showsLimits()) {
        m_minimum->setError(textOf(checks.minimum));
        m_maximum->setError(textOf(checks.maximum));
    }
    // Goes through every line, not just the refused ones: a line without an entry in optionNames
    // gets nullopt, which clears a message left from an earlier check.
    for (auto line = m_optionLines.cbegin(); line != m_optionLines.cend(); ++line) {
        const auto refused = checks.optionNames.constFind(line.key());
        line.value()->nameField()->setError(
            textOf(refused == checks.optionNames.cend() ? std::nullopt : std::optional<UserError>(*refused)));
    }
    return checks.passed();
}

FormField* ModifierGroupForm::fieldFor(const UserError& error)
{
    // Any error the state ties to a field is sent to the minimum field, even if it concerns both
    // limits; other errors get no field.
    return ModifierGroupEditorState::fieldOf(error) ? m_minimum : nullptr;
}

// Services and group are taken by value because the coroutine goes on after the caller's arguments
// may be gone.
QCoro::Task<bool> editModifierGroup(QWidget* context,
                                    CatalogServices services,
                                    std::optional<ModifierGroup> group)
{
    QPointer<QWidget> page(context);
    auto opening =
        ModifierGroupEditorSession::open(services.catalog, services.translations, std::move(group));
    std::shared_ptr<ModifierGroupEditorSession> session = co_await std::move(opening);
    // The page can be closed while the session is opening; nothing was saved then, hence false.
    if (!page)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    panel.title = session->state().group()
                      ? l10n.pick(QStringLiteral("Grubu Düzenle"), QStringLiteral("Edit Group"))
                      : l10n.pick(QStringLiteral("Yeni Grup"), QStringLiteral("New Group"));
    panel.objectName = QStringLiteral("modifierGroupEditor");
    panel.width = 520;
    // Both callbacks hold the session, so the state and translations that the form refers to live
    // at least as long as the panel keeps them.
    panel.form = [session](QWidget* parent) {
        return new ModifierGroupForm(session->state(), session->translations(), parent);
    };
    panel.write = [session] { return session->save(); };
    co_return co_await showEditorPanel(page, std::move(panel));
}
