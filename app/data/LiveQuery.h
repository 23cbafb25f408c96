#pragma once

// A query that names the tables it reads, runs on the database worker and hands its result to
// the UI thread; it runs again, coalesced, after every commit that wrote one of its tables.
// Made by Database::watch; deleting it (or its parent) stops it.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class Connection;
class Database;

class LiveQuery : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker; returns what to run on the UI thread with the result.
    using Runner = std::function<std::function<void()>(Connection&)>;

    ~LiveQuery() override;

    [[nodiscard]] const QSet<QString>& tables() const { return m_tables; }
    // Asks for one more run (coalesced with any other request of this event-loop turn).
    void refresh();

signals:
    // The query failed; the next write to its tables tries again.
    void failed(const QString& message);

private:
    friend class Database;
    LiveQuery(Database* database, QSet<QString> tables, Runner runner, QObject* parent);

    void tablesWritten(const QSet<QString>& tables);
    void start();
    void finished();

    QPointer<Database> m_database;
    QSet<QString> m_tables;
    Runner m_runner;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_dirty = false;
};
