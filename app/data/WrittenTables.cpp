/*
 * Gathers table names in m_pending until a statement finishes with autocommit on, then merges them
 * into m_committed, which takeCommitted empties as it returns it.
 */
#include "data/WrittenTables.h"

#include "data/Statement.h"

void WrittenTables::statementFinished(const Statement& statement, bool autocommit)
{
    if (statement.isRollback()) {
        transactionDropped();
    } else if (&statement != m_lastWriter && !statement.writtenTables().isEmpty()) {
        for (const QString& table : statement.writtenTables())
            m_pending.insert(table);
        m_lastWriter = &statement;
    }
    if (!m_pending.isEmpty() && autocommit) {
        m_committed.unite(m_pending);
        m_pending.clear();
        // m_pending is empty again, so the same statement must add its tables anew next time.
        m_lastWriter = nullptr;
    }
}

void WrittenTables::transactionDropped()
{
    m_pending.clear();
    m_lastWriter = nullptr;
}

QSet<QString> WrittenTables::takeCommitted() { return std::exchange(m_committed, {}); }
