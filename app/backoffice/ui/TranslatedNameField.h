#pragma once

#include "data/tables/LanguagesTable.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class FormTextField;
class QLabel;
class QVBoxLayout;
class SegmentedChoice;
class TranslatedNameController;
class TranslationRepository;

// The name input of the catalog editors: with more than one active language a switch of their
// codes in upper case ("TR", "EN") comes first; the default language edits the row's own name
// (required), another language its translation (optional, the default name as hint). Follows
// the active languages live. Every opening starts on the default language.
// Keys: "name-language" (the switch, segments "name-language-<code>"), "name-default",
// "name-<code>", "name-note".
class TranslatedNameField final : public QWidget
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
    // Shows the first refused text at its language: a required default name (switching back to
    // it when another language is on screen, where its input is not) or an overlong
    // translation. True when every text may be saved.
    bool validate();
    // A refusal of the row's own name, shown at the default language.
    void showNameError(const QString& message);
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
