#pragma once

#include "data/tables/PrintersTable.h"
#include "printing/PrinterEditorState.h"
#include "printing/ui/PrintingScreenServices.h"
#include "shell/ui/EditorForm.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

class FormTextField;
class QVBoxLayout;
class TranslationRepository;

// The printer editor's form: name, connection, the address (or a note for printers without
// one) with the installed printers to pick from, paper width, code page, receipt language and
// the active switch, bound to the editor's state. A choice redraws the parts that depend on it.
// Keys: "printer-name", "printer-connection", "printer-address", "printer-installed-<name>",
// "printer-paper", "printer-codepage", "printer-locale", "printer-active".
class PrinterForm final : public EditorForm
{
    Q_OBJECT

public:
    PrinterForm(PrinterEditorState& state,
                TranslationRepository& translations,
                QStringList installedQueues,
                QWidget* parent = nullptr);

protected:
    bool showChecks() override;
    [[nodiscard]] FormField* fieldFor(const UserError& error) override;

private:
    void showConnectionPart();

    PrinterEditorState& m_state;
    QStringList m_installed;
    FormTextField* m_name;
    FormTextField* m_address = nullptr;
    QVBoxLayout* m_connectionPart;
};

// Opens the printer editor over `context` for `printer` (none: a new one); completes when the
// panel has closed: true when it saved (the notice "Saved" follows while `context` is shown).
QCoro::Task<bool> editPrinter(QWidget* context,
                              PrintingScreenServices services,
                              std::optional<Printer> printer);
