/*
 * Edits a row's name in one language at a time and passes each edit straight to the controller,
 * which holds the texts. The watched language list and the selected code decide what rebuild()
 * makes. A change of either replaces the switch and the input with new ones filled from the
 * controller, so m_input must not be kept across a rebuild. Errors are put on the input after any
 * switch of language, since the switch would discard them.
 */
#include "shell/ui/TranslatedNameField.h"

#include "backoffice/TranslatedNameController.h"
#include "backoffice/TranslationRepository.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TranslatedNameField::TranslatedNameField(TranslatedNameController& controller,
                                         TranslationRepository& repository,
                                         QWidget* parent)
    : FormField(QStringLiteral("translatedName"), QString(), parent)
    , m_controller(controller)
    , m_defaultCode(defaultLanguageCode({}))
    , m_selected(m_defaultCode)
    , m_layout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("translatedNameField"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    setControl(m_layout);
    // Built before the languages are watched, so m_input is set from the start. With the list
    // still empty there is no switch and the input edits the default name.
    rebuild();
    repository.watchActiveLanguages(this,
                                    [this](const QList<Language>& languages) { setLanguages(languages); });
}

void TranslatedNameField::setLanguages(const QList<Language>& languages)
{
    // Has to be read before m_defaultCode changes. A field on the default language follows it, say
    // from "tr" to "en"; one showing a translation stays on its code.
    const bool onDefault = m_selected == m_defaultCode;
    m_languages = languages;
    m_defaultCode = defaultLanguageCode(languages);
    if (onDefault)
        m_selected = m_defaultCode;
    rebuild();
}

void TranslatedNameField::select(const QString& code)
{
    m_selected = code;
    rebuild();
}

void TranslatedNameField::rebuild()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_content) {
        // deleteLater() acts only once the event loop runs again, so the old content is hidden now
        // to keep it from showing beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_languages.size() > 1) {
        QList<SegmentedChoice::Segment> segments;
        for (const Language& language : m_languages)
            segments.append({language.code, language.code.toUpper()});
        column->addWidget(new SegmentedChoice(
            QStringLiteral("name-language"), segments, m_selected,
            [this](const QString& code) {
                // After the click has been handled: the switch itself is rebuilt.
                QMetaObject::invokeMethod(
                    this, [this, code] { select(code); }, Qt::QueuedConnection);
            },
            m_content));
    }
    const QString name = l10n.pick(QStringLiteral("Ad"), QStringLiteral("Name"));
    if (m_selected == m_defaultCode) {
        m_input =
            new FormTextField(QStringLiteral("name-default"), name, m_controller.defaultText(), m_content);
        connect(m_input, &FormTextField::textEdited, this,
                [this](const QString& text) { m_controller.setDefaultText(text); });
    } else {
        // A copy for the lambda below: m_selected may change later, but this input's edits must
        // still go to the language it was built for.
        const QString code = m_selected;
        m_input = new FormTextField(QStringLiteral("name-") + code,
                                    name + QStringLiteral(" (") + code.toUpper() + QLatin1Char(')'),
                                    m_controller.textFor(code), m_content);
        // Taken when the input is built; switching to the default language, editing there and
        // coming back builds it again with the new text.
        m_input->input()->setPlaceholderText(m_controller.defaultText().trimmed());
        connect(m_input, &FormTextField::textEdited, this,
                [this, code](const QString& text) { m_controller.setText(code, text); });
        auto* note =
            makeLabel(l10n.pick(QStringLiteral("Çeviri girilmezse ana dildeki ad gösterilir."),
                                QStringLiteral("If left empty, the name in the default language is shown.")),
                      TextStyle::bodySmall, m_content);
        note->setObjectName(QStringLiteral("name-note"));
        note->setWordWrap(true);
        setMuted(note);
        column->addWidget(m_input);
        column->addWidget(note);
        m_layout->addWidget(m_content);
        return;
    }
    column->addWidget(m_input);
    m_layout->addWidget(m_content);
}

void TranslatedNameField::showRefusal(const NameRefusal& refusal)
{
    // A refusal without a language code concerns the row's own name. select() replaces m_input, so
    // the error is set after it.
    const QString code = refusal.languageCode.value_or(m_defaultCode);
    if (m_selected != code)
        select(code);
    m_input->setError(refusal.error.text(AppLocalizations::of(this).language()));
}

void TranslatedNameField::setError(const std::optional<QString>& error)
{
    // Clearing the error leaves the language on screen as it is; only an actual error switches to
    // the default name.
    if (error && m_selected != m_defaultCode)
        select(m_defaultCode);
    m_input->setError(error);
}

bool TranslatedNameField::hasError() const { return m_input->hasError(); }

QString TranslatedNameField::error() const { return m_input->error(); }
