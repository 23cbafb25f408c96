#pragma once

// What the main register accepts from the devices of its branch, table by table: whether a waiter
// device may change the table, and the check its changes pass. One table of rules covers the
// shared tables (SyncRules::standard); a feature adds the rules of its own tables with add().
// Tables without a rule are closed to waiter devices and not checked further.
#include "core/enums/DeviceMode.h"
#include "data/DataFwd.h"
#include "sync/RejectReason.h"
#include "sync/RowValues.h"

#include <QList>
#include <QString>

#include <optional>

struct ChangeRecord;

// A change under review on the main register, with the reads a check may make.
class ChangeReview
{
public:
    ChangeReview(Connection& connection,
                 const ChangeRecord& change,
                 const RowValues& incoming,
                 const RowValues* local)
        : m_connection(connection)
        , m_change(change)
        , m_incoming(incoming)
        , m_local(local)
    {
    }

    [[nodiscard]] const ChangeRecord& change() const { return m_change; }
    // The change's values by column.
    [[nodiscard]] const RowValues& incoming() const { return m_incoming; }
    // The main register's row of that id; null when it has none.
    [[nodiscard]] const RowValues* local() const { return m_local; }
    // A text the check needs from the change; a change without it is malformed (FormatError),
    // which fails its whole batch.
    [[nodiscard]] QString requireText(int column) const;
    // Another row, by its key.
    [[nodiscard]] std::optional<StoredRow> read(const TableLayout& table, const QString& key) const;

private:
    Connection& m_connection;
    const ChangeRecord& m_change;
    const RowValues& m_incoming;
    const RowValues* m_local;
};

using ChangeCheck = std::optional<RejectReason> (*)(const ChangeReview& review);

struct TableSyncRule
{
    const TableLayout* table = nullptr;
    bool waiterMayChange = false;
    ChangeCheck check = nullptr; // none: the table's changes pass as they are
};

class SyncRules
{
public:
    // The rules of the shared tables: the ticket and payment tables and the few others a waiter
    // device writes, ticket status changes along the transition table, new payments only on
    // tickets that are open or waiting for their bill.
    [[nodiscard]] static SyncRules standard();

    // Adds the rule of `rule.table`, in place of one it already has.
    void add(const TableSyncRule& rule);
    [[nodiscard]] const TableSyncRule* ruleFor(const TableLayout& table) const;
    // Why the main register refuses a change that a device of mode `sender` pushed, or none:
    // first whether a waiter device may change the table at all, then the table's check.
    [[nodiscard]] std::optional<RejectReason> review(const ChangeReview& review, DeviceMode sender) const;

private:
    QList<TableSyncRule> m_rules;
};
