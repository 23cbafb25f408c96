#pragma once

// Delivers a finished ESC/POS byte stream to one printer. Transports add nothing to the bytes and
// interpret nothing; every copy is a complete stream of its own. Every failure is a
// PrinterTransportException.
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class PrinterTransportException : public std::runtime_error
{
public:
    explicit PrinterTransportException(const QString& message, std::optional<QString> cause = std::nullopt);

    // The Turkish text that the job's `last_error` and the log show.
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const std::optional<QString>& cause() const { return m_cause; }
    // "PrinterTransportException: " + message, plus " (" + cause + ")" with a cause.
    [[nodiscard]] QString text() const;

private:
    QString m_message;
    std::optional<QString> m_cause;
};

class PrinterTransport
{
public:
    virtual ~PrinterTransport() = default;
    // Completes when the bytes were handed over; throws PrinterTransportException otherwise.
    virtual QCoro::Task<void> send(QByteArray bytes) = 0;
};

// For connections this device cannot serve: every send fails with the message.
class UnavailablePrinterTransport final : public PrinterTransport
{
public:
    explicit UnavailablePrinterTransport(QString message);
    [[nodiscard]] const QString& message() const { return m_message; }
    QCoro::Task<void> send(QByteArray bytes) override;

private:
    QString m_message;
};

// PREVIEW printers: the worker keeps their output itself, so sending does nothing.
class PreviewPrinterTransport final : public PrinterTransport
{
public:
    QCoro::Task<void> send(QByteArray bytes) override;
};

// The transport of a printer row by its connection code: "TCP" a TcpPrinterTransport over the
// parsed address, "USB" the spooler with the address as queue name and the document "Brevano",
// "BLUETOOTH" and "SUNMI" an unavailable transport, "PREVIEW" the preview transport. Another code
// throws InvalidArgument ("Bilinmeyen kod"), which the worker counts as a failed send.
[[nodiscard]] std::unique_ptr<PrinterTransport> transportForPrinter(const QString& address,
                                                                    const QString& connection);

[[nodiscard]] bool isPreviewConnection(const QString& connection);

inline const QString bluetoothUnavailableMessage =
    QStringLiteral("Bluetooth yazıcı desteği mobil uygulamayla (Faz 5) gelecek; bu cihazda kullanılamaz");
inline const QString sunmiUnavailableMessage =
    QStringLiteral("Sunmi dahili yazıcı yalnız Sunmi Android cihazda kullanılır");
