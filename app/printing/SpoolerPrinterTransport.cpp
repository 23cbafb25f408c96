#include "printing/SpoolerPrinterTransport.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cups/cups.h>

namespace {

// One thread for every spooler call: libcups keeps its default connection per thread.
QThreadPool& spoolerThread()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString lastCupsError() { return QString::fromUtf8(cupsLastErrorString()); }

} // namespace

bool isValidSpoolerQueueName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.size() > 127)
        return false;
    for (const QChar c : name) {
        if (!c.isPrint() || c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('/') ||
            c == QLatin1Char('\\') || c == QLatin1Char('?') || c == QLatin1Char('\'') ||
            c == QLatin1Char('"') || c == QLatin1Char('#'))
            return false;
    }
    return true;
}

void sendToSpooler(const QString& printerName, const QString& documentName, const QByteArray& bytes)
{
    if (!isValidSpoolerQueueName(printerName))
        throw PrinterTransportException(quoted(printerName) + QStringLiteral(" yazıcısı açılamadı"),
                                        QStringLiteral("geçersiz kuyruk adı"));
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = documentName.toUtf8();

    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!destination)
        throw PrinterTransportException(quoted(printerName) + QStringLiteral(" yazıcısı açılamadı"),
                                        lastCupsError());
    cupsFreeDests(1, destination);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        throw PrinterTransportException(quoted(printerName) + QStringLiteral(" için belge başlatılamadı"),
                                        lastCupsError());
    const auto abandon = [&](const QString& message) {
        const QString cause = lastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return PrinterTransportException(quoted(printerName) + message, cause);
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        throw abandon(QStringLiteral(" için belge başlatılamadı"));
    if (!bytes.isEmpty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                                 size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        throw abandon(QStringLiteral(" yazıcısına veri yazılamadı"));
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        throw abandon(QStringLiteral(" yazıcısına veri yazılamadı"));
}

QStringList listInstalledPrinters()
{
    QStringList names;
    try {
        cups_dest_t* destinations = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinations);
        for (int i = 0; i < count; ++i) {
            if (destinations[i].name && !destinations[i].instance)
                names.append(QString::fromUtf8(destinations[i].name));
        }
        cupsFreeDests(count, destinations);
    } catch (...) {
        return {};
    }
    return names;
}

SpoolerPrinterTransport::SpoolerPrinterTransport(QString printerName, QString documentName)
    : m_printerName(std::move(printerName))
    , m_documentName(std::move(documentName))
{
}

QCoro::Task<void> SpoolerPrinterTransport::send(QByteArray bytes)
{
    const QString printer = m_printerName;
    const QString document = m_documentName;
    QFuture<void> sending = QtConcurrent::run(
        &spoolerThread(), [printer, document, bytes] { sendToSpooler(printer, document, bytes); });
    try {
        co_await sending;
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

QCoro::Task<QStringList> installedPrinters()
{
    QFuture<QStringList> listing =
        QtConcurrent::run(&spoolerThread(), [] { return listInstalledPrinters(); });
    co_return co_await listing;
}
