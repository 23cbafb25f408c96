/*
 * Edits a name in several languages through a single input that is rebuilt for the language on
 * screen. Typed text goes straight to the controller and rebuild reads it back from there, so
 * neither a switch of language nor a new language list loses it. Each rebuild replaces m_input, so
 * code that changes the language has to do so before it touches the input.
 */
#include "backoffice/ui/TranslatedNameField.h"

#include "backoffice/FieldRules.h"
#include "backoffice/TranslatedNameController.h"
#include "backoffice/TranslationRepository.h"
#include "backoffice/ui/FormTextField.h"
#include "backoffice/ui/SegmentedChoice.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TranslatedNameField::TranslatedNameField(TranslatedNameController& controller,
                                         TranslationRepository& repository,
                                         QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_defaultCode(defaultLanguageCode({}))
    , m_selected(m_defaultCode)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("translatedNameField"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Built before the languages are watched, so m_input is set from the start and validate can
    // rely on it. Until a list arrives, the default code is the one defaultLanguageCode gives for
    // no languages.
    rebuild();
    repository.watchActiveLanguages(this,
                                    [this](const QList<Language>& languages) { setLanguages(languages); });
}

void TranslatedNameField::setLanguages(const QList<Language>& languages)
{
    // Has to be noted before m_defaultCode changes. If "tr" is the default and on screen, and the
    // new list makes "en" the default, the selection moves to "en"; had "de" been on screen, it
    // would stay on "de".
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
        // Deletion waits for the event loop because the old widgets may still be handling a
        // signal; hiding them keeps the old and the new content from showing together until then.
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
        // The handler below keeps its own copy of the code, so an input writes to the language it
        // was built for, whatever m_selected says later.
        const QString code = m_selected;
        m_input = new FormTextField(QStringLiteral("name-") + code,
                                    name + QStringLiteral(" (") + code.toUpper() + QLatin1Char(')'),
                                    m_controller.textFor(code), m_content);
        // A snapshot of the default name; it stays right because the default can only be edited
        // here after a switch, and switching back rebuilds the hint.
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

bool TranslatedNameField::validate()
{
    const AppLanguage language = AppLocalizations::of(this).language();
    // The text is taken from the controller, as the default name's input may not be on screen. The
    // switch comes before setError, since select replaces m_input and an error set earlier would
    // vanish with the old input.
    if (const std::optional<UserError> error = checkRequiredName(m_controller.defaultText())) {
        if (m_selected != m_defaultCode)
            select(m_defaultCode);
        m_input->setError(error->text(language));
        return false;
    }
    // Goes through the controller's texts rather than m_languages, so a text held for a language
    // outside the list is checked too. It stops at the first refused one, as a single input can
    // show only one error.
    const NameTranslations& texts = m_controller.translationTexts();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (const std::optional<UserError> error = checkOptionalName(it.value())) {
            if (m_selected != it.key())
                select(it.key());
            m_input->setError(error->text(language));
            return false;
        }
    }
    return true;
}

void TranslatedNameField::showNameError(const QString& message)
{
    if (m_selected != m_defaultCode)
        select(m_defaultCode);
    m_input->setError(message);
}
