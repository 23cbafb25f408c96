/*
 * Turns a printer's connection code into the object that delivers its bytes. Two transports are
 * implemented here, one that refuses each send and one that accepts the bytes and drops them. An
 * exception carries its message and cause twice, joined in what() and as separate values.
 */
#include "printing/PrinterTransport.h"

#include "core/enums/EnumCodes.h"
#include "core/enums/PrinterConnection.h"
#include "printing/SpoolerPrinterTransport.h"
#include "printing/TcpPrinterTransport.h"

// The base class is initialised before the members, so cause is still intact while the text is
// built and is moved only afterwards.
PrinterTransportException::PrinterTransportException(const QString& message, std::optional<QString> cause)
    : std::runtime_error((QStringLiteral("PrinterTransportException: ") + message +
                          (cause ? QStringLiteral(" (") + *cause + QLatin1Char(')') : QString()))
                             .toStdString())
    , m_message(message)
    , m_cause(std::move(cause))
{
}

QString PrinterTransportException::text() const { return QString::fromUtf8(what()); }

UnavailablePrinterTransport::UnavailablePrinterTransport(QString message)
    : m_message(std::move(message))
{
}

QCoro::Task<void> UnavailablePrinterTransport::send(QByteArray)
{
    throw PrinterTransportException(m_message);
    // Not reached, but it makes this function a coroutine: the exception is kept in the task and
    // comes out when that is awaited, not from the call itself.
    co_return;
}

QCoro::Task<void> PreviewPrinterTransport::send(QByteArray) { co_return; }

bool isPreviewConnection(const QString& connection) { return connection == QLatin1String("PREVIEW"); }

std::unique_ptr<PrinterTransport> transportForPrinter(const QString& address, const QString& connection)
{
    switch (enumByCode<PrinterConnection>(connection)) {
    case PrinterConnection::tcp:
        return std::make_unique<TcpPrinterTransport>(parseTcpAddress(address));
    case PrinterConnection::usb:
        return std::make_unique<SpoolerPrinterTransport>(address);
    case PrinterConnection::bluetooth:
        return std::make_unique<UnavailablePrinterTransport>(bluetoothUnavailableMessage);
    case PrinterConnection::sunmi:
        return std::make_unique<UnavailablePrinterTransport>(sunmiUnavailableMessage);
    case PrinterConnection::preview:
        break;
    }
    return std::make_unique<PreviewPrinterTransport>();
}
