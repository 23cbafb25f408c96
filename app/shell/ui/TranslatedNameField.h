#pragma once

#include "data/tables/LanguagesTable.h"
#include "shell/ui/FormField.h"

#include <QList>
#include <QPointer>
#include <QString>

class FormTextField;
class QLabel;
class QVBoxLayout;
class SegmentedChoice;
class TranslatedNameController;
struct NameRefusal;
class TranslationRepository;

// The name input of the editors of translated rows, as one form field: with more than one active language a
// switch of their codes in upper case ("TR", "EN") comes first; the default language edits the row's own name
// (required), another language its translation (optional, the default name as hint). Follows
// the active languages live. Every opening starts on the default language.
// Keys: "name-language" (the switch, segments "name-language-<code>"), "name-default",
// "name-<code>", "name-note".
class TranslatedNameField final : public FormField
{
    Q_OBJECT

public:
    TranslatedNameField(TranslatedNameController& controller,
                        TranslationRepository& repository,
                        QWidget* parent = nullptr);

    // The code on screen; the default language's code while it is the default one.
    [[nodiscard]] const QString& selectedCode() const { return m_selected; }
    [[nodiscard]] const QString& defaultCode() const { return m_defaultCode; }
    void select(const QString& code);
    // A refused text at its language, switching to it when another one is on screen (the
    // default name's input is not shown while a translation is edited).
    void showRefusal(const NameRefusal& refusal);
    // A refusal of the row's own name, shown at the default language.
    void setError(const std::optional<QString>& error) override;
    [[nodiscard]] bool hasError() const override;
    [[nodiscard]] QString error() const override;
    [[nodiscard]] FormTextField* input() const { return m_input; }

private:
    void setLanguages(const QList<Language>& languages);
    void rebuild();

    TranslatedNameController& m_controller;
    QList<Language> m_languages;
    QString m_defaultCode;
    QString m_selected;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    FormTextField* m_input = nullptr;
};
