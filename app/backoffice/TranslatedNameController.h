#pragma once

// The editing state of one translatable name: the text of the row's own name (the default
// language) and one text per other language, present for every translation stored when the
// editor opened and for every language the user has switched to since.
#include "backoffice/NameTranslations.h"
#include "core/errors/Result.h"

#include <QString>

#include <optional>

// A refused text of a translated name: the default name's (no language code) or a translation's.
struct NameRefusal
{
    std::optional<QString> languageCode;
    UserError error;
};

class TranslatedNameController
{
public:
    explicit TranslatedNameController(QString storedName = {}, NameTranslations stored = {});

    [[nodiscard]] const QString& defaultText() const { return m_defaultText; }
    void setDefaultText(const QString& text) { m_defaultText = text; }

    // The text of `languageCode`, created empty on first use.
    [[nodiscard]] QString& textFor(const QString& languageCode) { return m_texts[languageCode]; }
    [[nodiscard]] QString textOf(const QString& languageCode) const { return m_texts.value(languageCode); }
    void setText(const QString& languageCode, const QString& text) { m_texts[languageCode] = text; }

    // Every language's text as typed (trimmed when saved); languages no longer active keep
    // their stored text, so a save writes them back unchanged.
    [[nodiscard]] const NameTranslations& translationTexts() const { return m_texts; }

    // The default-language text is required (also while another language is on screen, where
    // its input is not); a translation may be empty; none may be overlong.
    [[nodiscard]] std::optional<NameRefusal> check() const;
    [[nodiscard]] std::optional<UserError> error() const;

private:
    QString m_defaultText;
    NameTranslations m_texts;
};
