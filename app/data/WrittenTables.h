#pragma once

// The tables written by the transactions of one connection: every statement that ran to its end
// adds the tables it writes to the running transaction's set; a commit moves that set to the
// committed ones, which the database hands to the UI side; a rollback drops it.
#include <QSet>
#include <QString>

class Statement;

class WrittenTables
{
public:
    // `statement` ran to its end; `autocommit`: no transaction is open afterwards (it committed,
    // or the statement ran outside one).
    void statementFinished(const Statement& statement, bool autocommit);
    // The running transaction ended without committing.
    void transactionDropped();
    // Statements may have been freed: none of them is remembered as the last writer any more.
    void forgetStatements() { m_lastWriter = nullptr; }
    // The tables of the transactions committed since the last call.
    [[nodiscard]] QSet<QString> takeCommitted();

private:
    const Statement* m_lastWriter = nullptr; // its tables are already in m_pending
    QSet<QString> m_pending;
    QSet<QString> m_committed;
};
