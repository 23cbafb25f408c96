#pragma once

// Printers installed in the operating system's spooler. The spooler of this platform is CUPS: a
// send is one RAW job on the queue named by the printer's address, so the spooler passes the
// ESC/POS bytes through untouched. The address is replicated data: it goes to libcups only as a
// queue name argument (never to a shell, a command line or a path), and a name CUPS could not
// hold is refused before any call. The spooler's calls block, so they run on a thread of their
// own while the event loop goes on.
#include "printing/PrinterTransport.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

class SpoolerPrinterTransport final : public PrinterTransport
{
public:
    explicit SpoolerPrinterTransport(QString printerName, QString documentName = QStringLiteral("Brevano"));

    [[nodiscard]] const QString& printerName() const { return m_printerName; }
    [[nodiscard]] const QString& documentName() const { return m_documentName; }

    QCoro::Task<void> send(QByteArray bytes) override;

private:
    QString m_printerName;
    QString m_documentName;
};

// One RAW document on the queue, blocking; throws PrinterTransportException with the quoted
// printer name and " yazıcısı açılamadı" (unknown or invalid queue), " için belge başlatılamadı"
// (the spooler refused the job) or " yazıcısına veri yazılamadı" (the data did not go through).
// A job left half made is cancelled.
void sendToSpooler(const QString& printerName, const QString& documentName, const QByteArray& bytes);

// The queue names the spooler knows, in its order; empty on any failure. Blocking.
[[nodiscard]] QStringList listInstalledPrinters();
// The same on the spooler's thread, so the event loop goes on while the spooler answers.
[[nodiscard]] QCoro::Task<QStringList> installedPrinters();

// Whether CUPS could hold the name: 1..127 printable characters, none of space, tab, "/", "\",
// "?", "'", '"' and "#".
[[nodiscard]] bool isValidSpoolerQueueName(const QString& name);
