/*
 * Checks that settings kept as text under a key survive rewriting, clearing, deletion and changes
 * made outside the store, against a real database in a temporary folder. A write goes through the
 * store and the write context, so it touches both the settings row and the outbox. The tests then
 * read back through the store and straight from the table, because the two can differ. awaitTask
 * turns the asynchronous calls into plain results before the next step runs.
 */
#include "sync/SettingsStore.h"

#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    // The order of these four members matters: each one is built from those above it, and
    // destruction runs in reverse, so the database is gone before its folder is removed.
    QTemporaryDir m_dir;
    AppDatabase m_db{m_dir.path()};
    SyncWriteContext m_writer{m_db, DeviceIdentity{QStringLiteral("device-1"), QStringLiteral("branch-1")},
                              OutboxTarget::cloud};
    SettingsStore m_store{m_db, m_writer};

    // Reads the table without the store, so that the id, the branch and an empty value show as
    // they are stored.
    QList<Setting> rows(const QString& key)
    {
        return awaitTask(m_db.select(m_db.settings(), QStringLiteral("WHERE key = ?"), {SqlValue(key)}));
    }
    qint64 outboxCount()
    {
        return awaitTask(m_db.queryValue(
                             QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'settings'")))
            .toInteger();
    }
};

} // namespace

TEST_F(SettingsStoreTest, WritingAKeyTwiceKeepsOneRowWithTheFirstIdAndRecordsBothChanges)
{
    EXPECT_EQ(awaitTask(m_store.getSetting(QStringLiteral("pos.ask_guest_count"))), std::nullopt);
    awaitTask(m_store.setSetting(QStringLiteral("pos.ask_guest_count"), QStringLiteral("true")));
    // value(0) gives a default Setting when the list is empty, so a missing row shows up as a
    // failed check below and not as an access out of range.
    const QString firstId = rows(QStringLiteral("pos.ask_guest_count")).value(0).id;
    awaitTask(m_store.setBoolSetting(QStringLiteral("pos.ask_guest_count"), false));

    const QList<Setting> stored = rows(QStringLiteral("pos.ask_guest_count"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().id, firstId);
    EXPECT_EQ(stored.first().value, QStringLiteral("false"));
    EXPECT_EQ(stored.first().branchId, QStringLiteral("branch-1"));
    EXPECT_EQ(awaitTask(m_store.getSetting(QStringLiteral("pos.ask_guest_count"))), QStringLiteral("false"));
    // One row but two outbox entries: the second write updates the row in place and is still
    // queued as a change of its own.
    EXPECT_EQ(outboxCount(), 2);
}

TEST_F(SettingsStoreTest, NoValueIsStoredAsEmptyTextAndReadsAsNone)
{
    awaitTask(m_store.setSetting(QStringLiteral("print.receipt_printer_id"), QStringLiteral("p1")));
    awaitTask(m_store.setSetting(QStringLiteral("print.receipt_printer_id"), std::nullopt));
    EXPECT_EQ(awaitTask(m_store.getSetting(QStringLiteral("print.receipt_printer_id"))), std::nullopt);
    const QList<Setting> stored = rows(QStringLiteral("print.receipt_printer_id"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value, QString());
}

TEST_F(SettingsStoreTest, ADeletedRowIsNotReadAndWritingTheKeyAgainRevivesIt)
{
    awaitTask(m_store.setSetting(QStringLiteral("pos.ask_opening_cash"), QStringLiteral("true")));
    const QString id = rows(QStringLiteral("pos.ask_opening_cash")).first().id;
    // The row stays in the table with deleted_at set, which is why the next write can find it and
    // keep its id.
    awaitTask(m_writer.softDeleteRow(m_db.settings(), id));
    EXPECT_EQ(awaitTask(m_store.getSetting(QStringLiteral("pos.ask_opening_cash"))), std::nullopt);
    awaitTask(m_store.setSetting(QStringLiteral("pos.ask_opening_cash"), QStringLiteral("false")));
    const QList<Setting> stored = rows(QStringLiteral("pos.ask_opening_cash"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().id, id);
    EXPECT_EQ(stored.first().deletedAt, std::nullopt);
    EXPECT_EQ(awaitTask(m_store.getSetting(QStringLiteral("pos.ask_opening_cash"))), QStringLiteral("false"));
}

TEST_F(SettingsStoreTest, WatchesABooleanThroughLocalAndAppliedChanges)
{
    QObject receiver;
    std::optional<bool> seen;
    m_store.watchBoolSetting(QStringLiteral("pos.ask_guest_count"), true, &receiver,
                             [&](bool value) { seen = value; });
    // An empty optional equals neither true nor false, so this wait ends only after the callback
    // has really been called.
    ASSERT_TRUE(waitUntil([&] { return seen == true; })); // no row: the default

    awaitTask(m_store.setSetting(QStringLiteral("pos.ask_guest_count"), QStringLiteral("false")));
    ASSERT_TRUE(waitUntil([&] { return seen == false; }));

    awaitTask(m_store.setSetting(QStringLiteral("pos.ask_guest_count"), QStringLiteral("true")));
    ASSERT_TRUE(waitUntil([&] { return seen == true; }));

    // Another device's change arrives as a plain write of the row.
    awaitTask(
        m_db.execute(QStringLiteral("UPDATE settings SET value = 'TRUE' WHERE key = 'pos.ask_guest_count'")));
    // Upper-case TRUE reads as false, although the default passed above is true: a stored text
    // that is not recognised does not fall back to the default.
    EXPECT_TRUE(waitUntil([&] { return seen == false; }));
}

TEST_F(SettingsStoreTest, TheStoreCurrencyIsTheBranchsOrTry)
{
    EXPECT_EQ(awaitTask(m_store.getStoreCurrency()), QStringLiteral("TRY"));
    BranchesCompanion branch;
    branch.name = QStringLiteral("Merkez Şube");
    branch.defaultLanguage = QStringLiteral("tr");
    branch.currency = QStringLiteral("EUR");
    // The row id must equal the branch id given to m_writer, since that is the branch whose
    // currency is looked up.
    awaitTask(m_writer.recordUpsert(m_db.branches(), branch, QStringLiteral("branch-1")));
    EXPECT_EQ(awaitTask(m_store.getStoreCurrency()), QStringLiteral("EUR"));
}
