#pragma once

// A transaction as a scope, on the database worker: begins on construction (BEGIN IMMEDIATE, or
// a savepoint inside an open transaction, so scopes nest), ends with an explicit commit(); a scope
// left without one rolls back in its destructor, which never throws.
class Connection;

class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};
