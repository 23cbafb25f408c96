/*
 * Checks what is entered in the printer editor and turns it into the row to save. The address
 * check follows the chosen connection: a network address is split into host and port, which are
 * checked separately, a USB address must be in the queue list the caller passes, and kinds without
 * an address skip the check. changes() validates nothing, so nameError() and addressError() have
 * to be asked before it. Checks and saved row trim the name and address alike.
 */
#include "printing/PrinterEditorState.h"

#include "printing/SpoolerPrinterTransport.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

UserError requiredError()
{
    return UserError{QStringLiteral("REQUIRED"), QStringLiteral("Bu alan zorunlu"),
                     QStringLiteral("This field is required")};
}

UserError badAddressError()
{
    return UserError{
        QStringLiteral("BAD_ADDRESS"),
        QStringLiteral("Geçersiz adres. Örn. 192.168.1.50:9100, [fd00::5]:9100 veya yazici.local"),
        QStringLiteral("Invalid address. E.g. 192.168.1.50:9100, [fd00::5]:9100 or printer.local")};
}

bool validPort(const QString& text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    // toInt accepts a leading plus, hence the separate test. Empty text and numbers too large for
    // an int leave ok false, while "0" and "70000" convert and fail the range.
    return ok && !text.startsWith(QLatin1Char('+')) && port >= 1 && port <= 65535;
}

bool validHostName(const QString& host)
{
    // One label has 1 to 63 characters with no hyphen at either end: a first one, then optionally
    // up to 61 inner ones and a last one.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    // split keeps empty parts and the pattern needs a character, so "a..b" and "host." are
    // refused.
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    // Four numbers are an IPv4 address, checked as one.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(host).hasMatch())
        return QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol;
    return true;
}

} // namespace

std::optional<UserError> tcpAddressError(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return requiredError();
    QString host;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return badAddressError();
        // For "[fd00::5]:9100" close is 8, which gives the host "fd00::5" and the rest ":9100". A
        // rest of ":" alone leaves an empty port, which is refused.
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return badAddressError();
            port = rest.mid(1);
            if (!validPort(port))
                return badAddressError();
        }
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return badAddressError();
        return std::nullopt;
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // An IPv6 address goes in brackets, so that its port can be told apart.
        if (text.indexOf(QLatin1Char(':'), colon + 1) >= 0)
            return badAddressError();
        // ":9100" leaves an empty host, which validHostName refuses below.
        host = text.left(colon);
        if (!validPort(text.mid(colon + 1)))
            return badAddressError();
    } else {
        host = text;
    }
    if (!validHostName(host))
        return badAddressError();
    return std::nullopt;
}

PrinterEditorState::PrinterEditorState(std::optional<Printer> printer)
    : m_printer(std::move(printer))
{
    // A new printer keeps the initial values of the members.
    if (!m_printer)
        return;
    name = m_printer->name;
    address = m_printer->address;
    connection = m_printer->connection;
    paperWidth = int(m_printer->paperWidth);
    codepage = m_printer->codepage;
    locale = m_printer->locale;
    isActive = m_printer->isActive;
}

QStringList PrinterEditorState::connectionChoices() const
{
    QStringList choices{printerConnection::tcp, printerConnection::usb, printerConnection::bluetooth};
    // Keeps the current kind in the list when an existing printer has it; once another kind is
    // chosen, the next call no longer offers it.
    if (connection == printerConnection::sunmi)
        choices.append(printerConnection::sunmi);
    choices.append(printerConnection::preview);
    return choices;
}

bool PrinterEditorState::needsAddress() const
{
    return connection != printerConnection::preview && connection != printerConnection::sunmi;
}

std::optional<UserError> PrinterEditorState::nameError() const
{
    if (name.trimmed().isEmpty())
        return requiredError();
    return std::nullopt;
}

std::optional<UserError> PrinterEditorState::addressError(const QStringList& installedQueues) const
{
    if (!needsAddress())
        return std::nullopt;
    const QString text = address.trimmed();
    if (text.isEmpty())
        return requiredError();
    if (connection == printerConnection::tcp)
        return tcpAddressError(text);
    if (connection == printerConnection::usb &&
        (!isValidSpoolerQueueName(text) || !installedQueues.contains(text)))
        return UserError{QStringLiteral("NO_SUCH_QUEUE"),
                         QStringLiteral("Bu bilgisayarda bu adla yüklü bir yazıcı yok"),
                         QStringLiteral("No printer of this name is installed on this computer")};
    // A Bluetooth address only has to be non-empty.
    return std::nullopt;
}

PrintersCompanion PrinterEditorState::changes() const
{
    PrintersCompanion row;
    row.name = name.trimmed();
    row.connection = connection;
    // These two kinds are the ones needsAddress() exempts, so whatever the address field holds was
    // not checked; a fixed word is stored in its place.
    if (connection == printerConnection::preview)
        row.address = QStringLiteral("preview");
    else if (connection == printerConnection::sunmi)
        row.address = QStringLiteral("sunmi");
    else
        row.address = address.trimmed();
    row.paperWidth = qint64(paperWidth);
    row.codepage = codepage;
    row.locale = locale;
    row.isActive = isActive;
    return row;
}
