/*
 * Expands one column list many times, each time with a different small macro as X, so that
 * enumerators, layout entries, struct fields and per-column code all come out in the same order.
 * That shared order is the contract: a column's index is its enum value, its place in a row's
 * values and its bit in the masks. The Meta struct comes first and carries the index enum and the
 * layout. The row and the change set turn their fields into value lists, and the table class reads
 * rows back and passes values to the checks of TableDefinition.
 */
#pragma once

// The table declaration format. Each table file declares its columns once as an X-macro list,
// X(fieldName, "sql_name", Type, Nullability, DefaultOrFlag), and names its types with
// BREVANO_TABLE or BREVANO_TABLE_NO_COMPANION. From that one list these macros make the table
// definition class, the immutable row type and the change set; everything generic (DDL text,
// integrity check, text and map forms, binding) is written once over the table's layout.
//
//   Type:          Text, Integer, Bool (INTEGER 0/1 with a CHECK), Real
//   Nullability:   NotNull, Nullable
//   DefaultOrFlag: NoDefault, DefaultText("..."), DefaultInt(n), DefaultBool(b), DefaultReal(x),
//                  AutoIncrement ("PRIMARY KEY AUTOINCREMENT" on the column, no key clause)
#include "data/FieldValue.h"
#include "data/LocalTable.h"
#include "data/ReplicatedTable.h"
#include "data/ResultRow.h"
#include "data/TableLayout.h"
#include "data/ValueMap.h"
#include "data/VerificationResult.h"
#include "data/detail/ColumnLayout.h"
#include "data/detail/RowSupport.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <type_traits>

namespace dataDetail {
// The Kind argument of a table declaration is pasted onto `TableKind` to pick one of these two
// constants, and onto `Table` to pick the base class. Replicated thus gives TableKindReplicated
// and ReplicatedTable, and a new kind needs both a constant here and a class of that name.
inline constexpr bool TableKindReplicated = true;
inline constexpr bool TableKindLocal = false;
} // namespace dataDetail

// The seven columns with which every replicated table begins.
#define BREVANO_SYNC_ENVELOPE(X)                                                                             \
    X(id, "id", Text, NotNull, NoDefault)                                                                    \
    X(branchId, "branch_id", Text, NotNull, NoDefault)                                                       \
    X(createdAt, "created_at", Integer, NotNull, NoDefault)                                                  \
    X(updatedAt, "updated_at", Integer, NotNull, NoDefault)                                                  \
    X(hlc, "hlc", Text, NotNull, NoDefault)                                                                  \
    X(originDeviceId, "origin_device_id", Text, NotNull, NoDefault)                                          \
    X(deletedAt, "deleted_at", Integer, Nullable, NoDefault)

// Pastes the words from the column list onto `Col`, so Text and Nullable become the types ColText
// and ColNullable, which together select the C++ type of the field. A word without such a type
// stops the build at the table that uses it.
#define BREVANO_DETAIL_FIELD_TYPE(T, N) ::dataDetail::FieldTypeOf<::dataDetail::Col##T, ::dataDetail::Col##N>

// Written inside an enum, this numbers the columns from 0 in list order. The trailing comma lets
// one more enumerator follow the list, and that one equals the number of columns.
#define BREVANO_DETAIL_COL_INDEX(f, s, T, N, D) f,
// Gives only the SQL names, as elements of an array initializer.
#define BREVANO_DETAIL_COL_NAME(f, s, T, N, D) s,

namespace dataDetail {
// Comes from the same list as the enumerators of EnvelopeColumn, so an enumerator is a valid index
// into this array. Changing the envelope list changes both together.
inline constexpr const char* envelopeNames[] = {BREVANO_SYNC_ENVELOPE(BREVANO_DETAIL_COL_NAME)};
} // namespace dataDetail

// Where the envelope columns stand in every replicated table: EnvelopeColumn::hlc, ...
struct EnvelopeColumn
{
    // Unscoped, so that the values convert to int and can be used directly as column indexes. The
    // list gives id = 0, branchId = 1, up to deletedAt = 6, and `count` becomes 7.
    enum : int
    {
        BREVANO_SYNC_ENVELOPE(BREVANO_DETAIL_COL_INDEX) count
    };

    // The SQL name of one of them.
    static QString sqlName(int column) { return QString::fromLatin1(dataDetail::envelopeNames[column]); }
};

namespace dataDetail {
// Compares the leading SQL names with the envelope, position by position, so the same names in
// another order do not pass. Types and nullability take no part. It is constexpr because the Meta
// struct of each table calls it in a static_assert.
template <std::size_t N> constexpr bool beginsWithEnvelope(const ColumnLayout (&columns)[N])
{
    // Has to come before the loop: a table with five columns would otherwise be read past its end
    // at index 5.
    if (N < EnvelopeColumn::count)
        return false;
    for (int i = 0; i < EnvelopeColumn::count; ++i) {
        if (!sameText(columns[i].sqlName, envelopeNames[i]))
            return false;
    }
    // Columns from index 7 on belong to the table itself and are not looked at.
    return true;
}
} // namespace dataDetail
// Builds one layout entry from one list line. `#f` turns the field name into text, so the field
// name and the SQL name cannot drift apart from the declaration. The default is pasted as a whole
// expression: DefaultInt(3) becomes ColDefaultInt(3), and NoDefault becomes ColNoDefault. The
// comma at the end separates the array elements.
#define BREVANO_DETAIL_COL_SPEC(f, s, T, N, D)                                                               \
    ::dataDetail::ColumnLayout{s, #f, ::dataDetail::Col##T::sqlType, ::dataDetail::Col##N::nullable,         \
                               ::dataDetail::Col##D},
// The braces value-initialize the field, so a default-made row holds no indeterminate numbers. The
// fields stand in column order, which the positional initialization in mapRow and readRow depends
// on.
#define BREVANO_DETAIL_ROW_FIELD(f, s, T, N, D) BREVANO_DETAIL_FIELD_TYPE(T, N) f{};
// Wraps the same field type in a FieldValue, which adds the state "absent"; this is how a change
// set tells a column left alone from one set to null.
#define BREVANO_DETAIL_SLOT_FIELD(f, s, T, N, D) ::FieldValue<BREVANO_DETAIL_FIELD_TYPE(T, N)> f;
// Appends without a condition, so that entry i of the result is column i. The map and text helpers
// index the values that way and would mislabel them if one were skipped.
#define BREVANO_DETAIL_ROW_VALUE(f, s, T, N, D) out.append(::dataDetail::toSqlValue(f));
// Skips absent slots and therefore has to pass the column index along with the value. Since the
// list runs in column order, the indexes come out ascending, which companionText relies on when it
// walks them.
#define BREVANO_DETAIL_SLOT_VALUE(f, s, T, N, D)                                                             \
    if (f.present())                                                                                         \
        out.add(Meta::Idx::f, ::dataDetail::toSqlValue(f.value()));
// Feeds the hash so far into the next field, so the result depends on the order of the values and
// not just on which values occur. It uses the names `h` and `row` of the surrounding function.
#define BREVANO_DETAIL_ROW_HASH(f, s, T, N, D) h = ::dataDetail::hashField(h, row.f);
// Here the running hash is the seed for the next slot. The FieldValue itself is hashed, not its
// content, so no absent value has to be read.
#define BREVANO_DETAIL_SLOT_HASH(f, s, T, N, D) h = qHash(changes.f, h);
// One initializer of the row in mapRow; `row`, `located` and `layout` are that function's names.
// The value comes from the position that locateColumns found for this column, so the order of the
// result's columns does not matter. Layout and index go along to identify the column.
#define BREVANO_DETAIL_READ_VALUE(f, s, T, N, D)                                                             \
    ::dataDetail::FieldRead<decltype(Row::f)>::fromValue(::dataDetail::valueAt(row, located, Meta::Idx::f),  \
                                                         layout, Meta::Idx::f),
// One initializer of the row in readRow, taken purely by position. With `first` = 7, the hlc
// column of a replicated table (index 4) is read from cursor column 11. No name is compared, so
// the query has to select the columns in declaration order.
#define BREVANO_DETAIL_READ_CURSOR(f, s, T, N, D)                                                            \
    ::dataDetail::FieldRead<decltype(Row::f)>::fromCursor(cursor, first + Meta::Idx::f, layout, Meta::Idx::f),

// Makes the Meta struct that the row, change set and table class share. The table class is
// declared ahead because the row and change set name it before it is defined. The limit of 64
// comes from the quint64 masks, where column i is bit i and 63 is the last. The layout is a
// function-local static: it is built on the first call, safely under concurrent calls, and keeps
// one address, which the equality of TableDefinition compares. Use the macro at global scope,
// since other code refers to `::dataDetail`.
#define BREVANO_DETAIL_META(TableClass, RowType, CompanionName, SqlName, KeyName, Kind, COLUMNS)             \
    class TableClass;                                                                                        \
    namespace dataDetail {                                                                                   \
    struct TableClass##Meta                                                                                  \
    {                                                                                                        \
        struct Idx                                                                                           \
        {                                                                                                    \
            enum : int                                                                                       \
            {                                                                                                \
                COLUMNS(BREVANO_DETAIL_COL_INDEX) columnCount_                                               \
            };                                                                                               \
        };                                                                                                   \
        static constexpr ::dataDetail::ColumnLayout columns[] = {COLUMNS(BREVANO_DETAIL_COL_SPEC)};          \
        static_assert(Idx::columnCount_ <= 64, "a table has at most 64 columns");                            \
        static_assert(!::dataDetail::TableKind##Kind || ::dataDetail::beginsWithEnvelope(columns),           \
                      "a replicated table begins with the sync envelope");                                   \
        static constexpr bool hasRowid = ::dataDetail::hasRowidSlot(columns, KeyName);                       \
        static const ::TableLayout& layout()                                                                 \
        {                                                                                                    \
            static const ::TableLayout s =                                                                   \
                ::TableLayout::fromDeclaration(SqlName, KeyName, ::dataDetail::TableKind##Kind, #RowType,    \
                                               CompanionName, columns, Idx::columnCount_, hasRowid);         \
            return s;                                                                                        \
        }                                                                                                    \
    };                                                                                                       \
    }

// Makes the row type. It declares no constructor and so stays an aggregate, which mapRow and
// readRow need to fill it with a braced list in column order. The map, JSON and text forms all
// start from values(), which holds one entry for each column, and take the names from the layout.
// Equality and hash both cover every field of the list, so a new column joins them without further
// work. The block comments inside are needed because a line comment would swallow the continued
// macro lines.
#define BREVANO_DETAIL_ROW(TableClass, RowType, COLUMNS)                                                     \
    struct RowType                                                                                           \
    {                                                                                                        \
        using Table = TableClass;                                                                            \
        using Meta = ::dataDetail::TableClass##Meta;                                                         \
        COLUMNS(BREVANO_DETAIL_ROW_FIELD)                                                                    \
        /* Every column under its SQL name, nulls included, booleans as booleans. */                         \
        [[nodiscard]] ValueMap toColumns() const                                                             \
        {                                                                                                    \
            return ::dataDetail::columnMap(Meta::layout(), values());                                        \
        }                                                                                                    \
        /* Every column under its field name, in column order. */                                            \
        [[nodiscard]] ValueMap toJson() const { return ::dataDetail::jsonMap(Meta::layout(), values()); }    \
        [[nodiscard]] QString toString() const { return ::dataDetail::rowText(Meta::layout(), values()); }   \
        [[nodiscard]] ::dataDetail::AllValues values() const                                                 \
        {                                                                                                    \
            ::dataDetail::AllValues out;                                                                     \
            COLUMNS(BREVANO_DETAIL_ROW_VALUE)                                                                \
            return out;                                                                                      \
        }                                                                                                    \
        bool operator==(const RowType&) const = default;                                                     \
        friend size_t qHash(const RowType& row, size_t seed = 0)                                             \
        {                                                                                                    \
            size_t h = seed;                                                                                 \
            COLUMNS(BREVANO_DETAIL_ROW_HASH)                                                                 \
            return h;                                                                                        \
        }                                                                                                    \
    };

// Makes the change set, whose slots may each be absent. Tables for which hasRowid is false get the
// empty-slot type NoRowid instead of a FieldValue, and no_unique_address lets that member take no
// room of its own. The rowid is not a declared column and has no index, so presentValues() leaves
// it out, and with it the integrity check and toColumns(). It still counts in the text form, in
// equality and in the hash; keep these in step when changing how rowid is treated.
#define BREVANO_DETAIL_COMPANION(TableClass, CompanionType, COLUMNS)                                         \
    struct CompanionType                                                                                     \
    {                                                                                                        \
        using Table = TableClass;                                                                            \
        using Meta = ::dataDetail::TableClass##Meta;                                                         \
        COLUMNS(BREVANO_DETAIL_SLOT_FIELD)                                                                   \
        [[no_unique_address]] std::                                                                          \
            conditional_t<Meta::hasRowid, ::FieldValue<qint64>, ::dataDetail::NoRowid>                       \
                rowid;                                                                                       \
        /* The present slots under their SQL names, in column order; `rowid` takes no part. */               \
        [[nodiscard]] ValueMap toColumns() const                                                             \
        {                                                                                                    \
            return ::dataDetail::presentColumnMap(Meta::layout(), presentValues());                          \
        }                                                                                                    \
        [[nodiscard]] QString toString() const                                                               \
        {                                                                                                    \
            return ::dataDetail::companionText(Meta::layout(), presentValues(),                              \
                                               ::dataDetail::rowidSlot(rowid));                              \
        }                                                                                                    \
        [[nodiscard]] ::PresentValues presentValues() const                                                  \
        {                                                                                                    \
            ::PresentValues out;                                                                             \
            COLUMNS(BREVANO_DETAIL_SLOT_VALUE)                                                               \
            return out;                                                                                      \
        }                                                                                                    \
        bool operator==(const CompanionType&) const = default;                                               \
        friend size_t qHash(const CompanionType& changes, size_t seed = 0)                                   \
        {                                                                                                    \
            size_t h = seed;                                                                                 \
            COLUMNS(BREVANO_DETAIL_SLOT_HASH)                                                                \
            h = ::dataDetail::hashRowid(h, changes.rowid);                                                   \
            return h;                                                                                        \
        }                                                                                                    \
    };

// Makes the table class. The public constructor passes an empty alias, so the effective name is
// the SQL name; the private one has an unused int just to set it apart, and createAlias passes 0
// for it. mapRow locates all columns by name before reading, while readRow goes by position. The
// using-declaration keeps the ValueMap overload of validateIntegrity visible, which the Row
// overload would otherwise hide. A row supplies every column, so even on insert it can be refused
// only for a null in a NOT NULL column.
#define BREVANO_DETAIL_TABLE_CLASS(TableClass, RowType, Kind, COLUMNS, COMPANION_MEMBERS)                    \
    class TableClass final : public Kind##Table                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        using Meta = ::dataDetail::TableClass##Meta;                                                         \
        using Row = RowType;                                                                                 \
        TableClass()                                                                                         \
            : Kind##Table(Meta::layout(), QString())                                                         \
        {                                                                                                    \
        }                                                                                                    \
        /* A copy under `alias` (the system only asks for "excluded"). */                                    \
        [[nodiscard]] TableClass createAlias(const QString& alias) const { return TableClass(alias, 0); }    \
        /* One result row read by name, under `tablePrefix` + "." when given. */                             \
        [[nodiscard]] Row mapRow(const ResultRow& row, QStringView tablePrefix = {}) const                   \
        {                                                                                                    \
            const ::TableLayout& layout = Meta::layout();                                                    \
            const auto located = ::dataDetail::locateColumns(layout, row, tablePrefix);                      \
            return Row{COLUMNS(BREVANO_DETAIL_READ_VALUE)};                                                  \
        }                                                                                                    \
        /* The row whose columns stand in declaration order from `first` on. */                              \
        static Row readRow(const ::RowCursor& cursor, int first = 0)                                         \
        {                                                                                                    \
            const ::TableLayout& layout = Meta::layout();                                                    \
            return Row{COLUMNS(BREVANO_DETAIL_READ_CURSOR)};                                                 \
        }                                                                                                    \
        using TableDefinition::validateIntegrity;                                                            \
        [[nodiscard]] VerificationResult validateIntegrity(const Row& row, bool isInserting = false) const   \
        {                                                                                                    \
            return TableDefinition::validateIntegrity(row.toColumns(), isInserting);                         \
        }                                                                                                    \
        COMPANION_MEMBERS                                                                                    \
    private:                                                                                                 \
        TableClass(const QString& alias, int)                                                                \
            : Kind##Table(Meta::layout(), alias)                                                             \
        {                                                                                                    \
        }                                                                                                    \
    };

// Members added only to tables that have a change set. The check goes straight to validatePresent,
// without building a map by name first. An absent slot is accepted on an update, where it leaves
// the column alone, but is refused on insert if the column is in the layout's requiredMask.
#define BREVANO_DETAIL_COMPANION_MEMBERS(CompanionType)                                                      \
    using Companion = CompanionType;                                                                         \
    [[nodiscard]] VerificationResult validateIntegrity(const Companion& changes, bool isInserting = false)   \
        const                                                                                                \
    {                                                                                                        \
        return validatePresent(changes.presentValues(), isInserting);                                        \
    }

// The order of the parts matters: row and change set use Meta, and the inline functions of the
// table class need both types complete. COLUMNS is the bare name of a function-like macro, so it
// is expanded only where a part applies it to an X. The companion's name is made into text here,
// not in the Meta part, because the other variant has to pass a null pointer there.
#define BREVANO_TABLE(TableClass, RowType, CompanionType, SqlName, KeyName, Kind, COLUMNS)                   \
    BREVANO_DETAIL_META(TableClass, RowType, #CompanionType, SqlName, KeyName, Kind, COLUMNS)                \
    BREVANO_DETAIL_ROW(TableClass, RowType, COLUMNS)                                                         \
    BREVANO_DETAIL_COMPANION(TableClass, CompanionType, COLUMNS)                                             \
    BREVANO_DETAIL_TABLE_CLASS(TableClass, RowType, Kind, COLUMNS,                                           \
                               BREVANO_DETAIL_COMPANION_MEMBERS(CompanionType))

// For tables without a change set: the companion name in the layout is null, and the empty last
// argument leaves the place of the extra members blank. Such a table has no Companion type, and
// its integrity check takes a column map, present values or a row.
#define BREVANO_TABLE_NO_COMPANION(TableClass, RowType, SqlName, KeyName, Kind, COLUMNS)                     \
    BREVANO_DETAIL_META(TableClass, RowType, nullptr, SqlName, KeyName, Kind, COLUMNS)                       \
    BREVANO_DETAIL_ROW(TableClass, RowType, COLUMNS)                                                         \
    BREVANO_DETAIL_TABLE_CLASS(TableClass, RowType, Kind, COLUMNS, )
