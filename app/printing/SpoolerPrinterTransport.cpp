/*
 * Sends a byte buffer as one CUPS job and lists the queues, through libcups functions looked up at
 * run time. The coroutines send() and installedPrinters() hand the blocking functions
 * sendToSpooler() and listInstalledPrinters() to a pool of one thread and await the result. A job
 * passes through a fixed order: name check, library, queue lookup, job, document, data, finish.
 * Once the job exists, a failing step cancels it before the exception leaves.
 */
#include "printing/SpoolerPrinterTransport.h"

#include "core/libraries/LazyLibrary.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cups/cups.h>
#include <optional>

namespace {

// libcups, with what it brings along (TLS, service discovery, Kerberos), is loaded at the first
// spooler call rather than with the program: loading it costs every start-up several
// milliseconds, and most starts never reach an installed printer. The calls keep libcups' own
// declared types.
struct CupsCalls
{
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetDests2) getDests = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsCreateJob) createJob = nullptr;
    decltype(&cupsCancelJob2) cancelJob = nullptr;
    decltype(&cupsStartDocument) startDocument = nullptr;
    decltype(&cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&cupsFinishDocument) finishDocument = nullptr;
};

// Loaded once, on the spooler's thread; none when the library or one of its calls is missing.
const std::optional<CupsCalls>& loadedCups()
{
    // A local static is initialised once, so a failed load is remembered too: installing libcups
    // later has no effect until the program restarts.
    static const std::optional<CupsCalls> calls = []() -> std::optional<CupsCalls> {
        void* library = LazyLibrary::open("libcups.so.2");
        if (!library)
            return std::nullopt;
        CupsCalls c;
        // The chain stops at the first missing function, and a partly filled table is then
        // dropped, so callers that get a table need no null checks on its pointers.
        const bool all = LazyLibrary::resolve(library, "cupsLastErrorString", c.lastErrorString) &&
                         LazyLibrary::resolve(library, "cupsGetNamedDest", c.getNamedDest) &&
                         LazyLibrary::resolve(library, "cupsGetDests2", c.getDests) &&
                         LazyLibrary::resolve(library, "cupsFreeDests", c.freeDests) &&
                         LazyLibrary::resolve(library, "cupsCreateJob", c.createJob) &&
                         LazyLibrary::resolve(library, "cupsCancelJob2", c.cancelJob) &&
                         LazyLibrary::resolve(library, "cupsStartDocument", c.startDocument) &&
                         LazyLibrary::resolve(library, "cupsWriteRequestData", c.writeRequestData) &&
                         LazyLibrary::resolve(library, "cupsFinishDocument", c.finishDocument);
        return all ? std::optional<CupsCalls>(c) : std::nullopt;
    }();
    return calls;
}

// One thread for every spooler call: libcups keeps its default connection per thread.
QThreadPool& spoolerThread()
{
    // The pool is never deleted, so program exit does not run its destructor, which would wait for
    // a spooler call that is still blocked.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        // A negative expiry keeps the idle thread alive. With the default expiry the thread would
        // end after a pause, and its libcups connection with it.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString lastCupsError(const CupsCalls& cups) { return QString::fromUtf8(cups.lastErrorString()); }

} // namespace

bool isValidSpoolerQueueName(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters: 63 times "ş" is 126 bytes and passes, 64 times
    // is 128 and is refused.
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.size() > 127)
        return false;
    // The check goes by UTF-16 unit, so a character stored as a surrogate pair is refused as not
    // printable.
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
    // These arrays own the text behind the constData() pointers below and must live until the last
    // libcups call.
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = documentName.toUtf8();

    const std::optional<CupsCalls>& loaded = loadedCups();
    if (!loaded)
        throw PrinterTransportException(quoted(printerName) + QStringLiteral(" yazıcısı açılamadı"),
                                        QStringLiteral("CUPS kitaplığı yüklenemedi"));
    const CupsCalls& cups = *loaded;

    // The lookup serves only to tell an unknown queue from a refused job, each with its own
    // message. The later calls go by name, so the destination is freed at once.
    cups_dest_t* destination = cups.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!destination)
        throw PrinterTransportException(quoted(printerName) + QStringLiteral(" yazıcısı açılamadı"),
                                        lastCupsError(cups));
    cups.freeDests(1, destination);

    // A job number of 0 means that no job was made, so there is nothing to cancel yet.
    const int job = cups.createJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        throw PrinterTransportException(quoted(printerName) + QStringLiteral(" için belge başlatılamadı"),
                                        lastCupsError(cups));
    // The error text is read before the cancel, because cancelJob is a spooler request of its own
    // and replaces the last error. The exception is returned, not thrown, so each caller writes
    // "throw abandon(...)".
    const auto abandon = [&](const QString& message) {
        const QString cause = lastCupsError(cups);
        cups.cancelJob(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return PrinterTransportException(quoted(printerName) + message, cause);
    };
    // The final 1 marks this document as the job's last, so the job does not wait for more.
    // HTTP_STATUS_CONTINUE means that the spooler is ready for the data.
    if (cups.startDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        throw abandon(QStringLiteral(" için belge başlatılamadı"));
    // Empty input skips the write but still finishes the document.
    if (!bytes.isEmpty() && cups.writeRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                                  size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        // The document request is still open on the default connection, so it is ended before
        // abandon() sends the cancel over the same connection.
        cups.finishDocument(CUPS_HTTP_DEFAULT, name.constData());
        throw abandon(QStringLiteral(" yazıcısına veri yazılamadı"));
    }
    // The spooler's answer to the whole document comes only here, so successful writes alone do
    // not count as success. Success means that the spooler took the job, not that paper came out.
    if (cups.finishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        throw abandon(QStringLiteral(" yazıcısına veri yazılamadı"));
}

QStringList listInstalledPrinters()
{
    QStringList names;
    const std::optional<CupsCalls>& cups = loadedCups();
    if (!cups)
        return {};
    try {
        cups_dest_t* destinations = nullptr;
        const int count = cups->getDests(CUPS_HTTP_DEFAULT, &destinations);
        for (int i = 0; i < count; ++i) {
            // An instance is a second set of saved options for the same queue. Skipping those
            // lists the queue by its plain name, the form that sendToSpooler() takes.
            if (destinations[i].name && !destinations[i].instance)
                names.append(QString::fromUtf8(destinations[i].name));
        }
        cups->freeDests(count, destinations);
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
    // The worker gets its own copies of the names and bytes, so it never touches this object from
    // the other thread.
    const QString printer = m_printerName;
    const QString document = m_documentName;
    QFuture<void> sending = QtConcurrent::run(
        &spoolerThread(), [printer, document, bytes] { sendToSpooler(printer, document, bytes); });
    try {
        co_await sending;
    } catch (const QUnhandledException& wrapped) {
        // QtConcurrent wraps an exception that is not a QException in QUnhandledException.
        // Rethrowing the original lets the awaiting code catch it by its own type.
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

QCoro::Task<QStringList> installedPrinters()
{
    // Listing shares the one thread with sending, so it waits behind jobs already queued there.
    QFuture<QStringList> listing =
        QtConcurrent::run(&spoolerThread(), [] { return listInstalledPrinters(); });
    co_return co_await listing;
}
