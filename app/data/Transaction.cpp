/*
 * Pairs begin with rollback; m_open is cleared only after the connection's commit returns, so a
 * commit that throws still rolls back.
 */
#include "data/Transaction.h"

#include "data/Connection.h"

Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_open)
        m_connection.rollback();
}

void Transaction::commit()
{
    m_connection.commit();
    m_open = false;
}
