/*
 * Finds and stores prepared statements in two separate maps. Each statement has its own heap
 * allocation, so its address holds while a map grows.
 */
#include "data/StatementCache.h"

Statement* StatementCache::find(const QString& sql) const
{
    const auto found = m_byText.find(sql);
    return found == m_byText.end() ? nullptr : found->second.get();
}

Statement* StatementCache::find(const StatementKey& key) const
{
    const auto found = m_byKey.find(key);
    return found == m_byKey.end() ? nullptr : found->second.get();
}

Statement& StatementCache::add(const QString& sql, Statement statement, bool* droppedOthers)
{
    *droppedOthers = qsizetype(m_byText.size()) >= maxTextStatements;
    // Clearing destroys the stored statements, so pointers from earlier lookups by text die here;
    // the flag tells the caller. Statements kept by key stay.
    if (*droppedOthers)
        m_byText.clear();
    auto& slot = m_byText[sql];
    slot = std::make_unique<Statement>(std::move(statement));
    return *slot;
}

Statement& StatementCache::add(const StatementKey& key, Statement statement)
{
    auto& slot = m_byKey[key];
    slot = std::make_unique<Statement>(std::move(statement));
    return *slot;
}
