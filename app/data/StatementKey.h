#pragma once

// What a statement kept by key (rather than by its SQL text) is found under: the code that makes
// it (`scope`, the address of something of its own), the table, a column mask and a kind of that
// code's choosing. Hot paths then never hash a long SQL text.
#include <QHashFunctions>
#include <QtGlobal>

struct StatementKey
{
    const void* scope = nullptr;
    const void* table = nullptr;
    quint64 mask = 0;
    int kind = 0;

    bool operator==(const StatementKey&) const = default;
};

inline size_t qHash(const StatementKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, quintptr(key.scope), quintptr(key.table), key.mask, key.kind);
}
