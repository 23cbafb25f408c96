/*
 * Runs a query on the worker and its delivery on the UI thread, with one run under way at a time.
 * A refresh queues start, which submits the runner; the function handed back calls finished and
 * then delivers. The three flags are touched only outside the worker's part, so they need no lock.
 */
#include "data/LiveQuery.h"

#include "data/Database.h"

#include <QMetaObject>

LiveQuery::LiveQuery(Database* database, QSet<QString> tables, Runner runner, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_tables(std::move(tables))
    , m_runner(std::move(runner))
{
}

LiveQuery::~LiveQuery() = default;

void LiveQuery::refresh()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &LiveQuery::start, Qt::QueuedConnection);
}

void LiveQuery::tablesWritten(const QSet<QString>& tables)
{
    if (m_tables.intersects(tables))
        refresh();
}

void LiveQuery::start()
{
    m_scheduled = false;
    if (!m_database)
        return;
    // Ten refreshes during one run set the same flag and cost one further run.
    if (m_running) {
        // A run is on its way; its result may predate this change, so run once more after it.
        m_dirty = true;
        return;
    }
    m_running = true;
    // The worker uses its own copy of the runner, since this object may be deleted meanwhile;
    // `self` is tested only in the returned function.
    m_database->submit([self = QPointer<LiveQuery>(this),
                        runner = m_runner](Connection* connection,
                                           std::exception_ptr openError) mutable -> std::function<void()> {
        std::function<void()> deliver;
        QString error;
        try {
            if (!connection)
                std::rethrow_exception(openError);
            deliver = runner(*connection);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        return [self, deliver = std::move(deliver), error] {
            if (!self)
                return;
            // Comes before delivery, because the callback or a slot may delete this object.
            self->finished();
            if (deliver)
                deliver();
            else
                emit self->failed(error);
        };
    });
}

void LiveQuery::finished()
{
    m_running = false;
    if (m_dirty) {
        m_dirty = false;
        refresh();
    }
}
