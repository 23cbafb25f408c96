#pragma once

// The prepared statements of one connection, kept for reuse: by SQL text for plain statements,
// and by key for generated ones (see StatementKey). Statements are few and long-lived; a runaway
// of distinct texts (IN lists of every length) is bounded by starting over.
#include "data/Statement.h"
#include "data/StatementKey.h"

#include <QHashFunctions>
#include <QString>

#include <memory>
#include <unordered_map>

class StatementCache
{
public:
    static constexpr qsizetype maxTextStatements = 512;

    [[nodiscard]] Statement* find(const QString& sql) const;
    [[nodiscard]] Statement* find(const StatementKey& key) const;
    // Keeps `statement` under its text; returns whether older ones were dropped to make room.
    Statement& add(const QString& sql, Statement statement, bool* droppedOthers);
    Statement& add(const StatementKey& key, Statement statement);

private:
    struct Hash
    {
        size_t operator()(const QString& text) const noexcept { return qHash(text); }
        size_t operator()(const StatementKey& key) const noexcept { return qHash(key); }
    };

    std::unordered_map<QString, std::unique_ptr<Statement>, Hash> m_byText;
    std::unordered_map<StatementKey, std::unique_ptr<Statement>, Hash> m_byKey;
};
