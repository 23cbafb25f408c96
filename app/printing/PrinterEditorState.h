#pragma once

// What the printer editor holds while it is open, and its rules: the connection kinds offered,
// the checks of name and address, and the row a save writes. A network address is a host (an
// IPv4 address, an IPv6 address in brackets, or a host name), optionally ":" and a port 1-65535;
// an installed printer's address is the name of a queue the spooler knows.
#include "core/errors/Result.h"
#include "data/tables/PrintersTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace printerConnection {
inline const QString tcp = QStringLiteral("TCP");
inline const QString usb = QStringLiteral("USB");
inline const QString bluetooth = QStringLiteral("BLUETOOTH");
inline const QString sunmi = QStringLiteral("SUNMI");
inline const QString preview = QStringLiteral("PREVIEW");
} // namespace printerConnection

class PrinterEditorState
{
public:
    explicit PrinterEditorState(std::optional<Printer> printer = std::nullopt);

    [[nodiscard]] const std::optional<Printer>& printer() const { return m_printer; }

    QString name;
    QString address;
    QString connection = printerConnection::tcp;
    int paperWidth = 80;
    QString codepage = QStringLiteral("CP857");
    std::optional<QString> locale;
    bool isActive = true;

    // The kinds in their order; "SUNMI" only while it is the chosen one.
    [[nodiscard]] QStringList connectionChoices() const;
    [[nodiscard]] bool needsAddress() const;

    // The refusal of the name ("REQUIRED") or none.
    [[nodiscard]] std::optional<UserError> nameError() const;
    // The refusal of the address: "REQUIRED"; "BAD_ADDRESS" for a network address that is no
    // host with an optional port 1-65535; "NO_SUCH_QUEUE" for an installed printer that is not
    // among `installedQueues` (as the spooler lists them now).
    [[nodiscard]] std::optional<UserError> addressError(const QStringList& installedQueues) const;

    // The columns a save writes.
    [[nodiscard]] PrintersCompanion changes() const;

private:
    std::optional<Printer> m_printer;
};

// The refusal of a network printer's address, or none.
[[nodiscard]] std::optional<UserError> tcpAddressError(const QString& address);
