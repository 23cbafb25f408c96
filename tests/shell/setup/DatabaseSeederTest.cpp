/*
 * Runs the database seeder against a real database in a temporary folder and reads the result back
 * with SQL. The seeder writes through a SyncWriteContext, so a seeded row must also leave an entry
 * in the outbox, and a seed must arrive as one commit or not at all. The tests cover the base data
 * alone, base and sample data together, the sample data added afterwards, and two failing seeds.
 * One list of table names drives the row counts, the outbox comparison and the checks that nothing
 * was left behind.
 */
#include "shell/setup/DatabaseSeeder.h"

#include "backoffice/PinHasher.h"
#include "core/DeviceIdentity.h"
#include "core/errors/StateError.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/AllTables.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The replicated tables the seed writes.
const QStringList seededTables{
    QStringLiteral("branches"),
    QStringLiteral("devices"),
    QStringLiteral("languages"),
    QStringLiteral("roles"),
    QStringLiteral("role_permissions"),
    QStringLiteral("users"),
    QStringLiteral("payment_methods"),
    QStringLiteral("translations"),
    QStringLiteral("sections"),
    QStringLiteral("dining_tables"),
    QStringLiteral("modifier_groups"),
    QStringLiteral("modifiers"),
    QStringLiteral("print_routes"),
    QStringLiteral("categories"),
    QStringLiteral("products"),
    QStringLiteral("product_portions"),
    QStringLiteral("product_modifier_groups"),
    QStringLiteral("customers"),
};

// Gives each test a new folder, new ids and an empty database. The seeder and the write context
// are given the same device and branch id, so the rows describing this device and branch match the
// identity the writes are made under.
class DatabaseSeederTest : public ::testing::Test
{
protected:
    // The order is fixed by the references: the writer is built on the database, and the seeder on
    // both. The seeder gets four different PINs, which lets a test tell whose PIN a stored hash
    // belongs to.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = std::make_unique<AppDatabase>(m_dir.path());
        m_writer = std::make_unique<SyncWriteContext>(*m_database, DeviceIdentity{m_deviceId, m_branchId},
                                                      OutboxTarget::cloud);
        m_seeder = std::make_unique<DatabaseSeeder>(*m_database, *m_writer, m_deviceId, m_branchId,
                                                    SeedPins(QStringLiteral("5860"), QStringLiteral("9517"),
                                                             QStringLiteral("7485"), QStringLiteral("4629")));
    }

    qint64 count(const QString& sql) { return awaitTask(m_database->queryValue(sql)).toInteger(); }
    // The table name goes into the SQL text because SQL cannot bind an identifier as a parameter;
    // the quotes keep it one identifier.
    qint64 rows(const QString& table)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    }

    // Table -> row count over everything the seed writes.
    QMap<QString, qint64> tableCounts()
    {
        // Empty tables are entered with 0 as well, so two maps are equal only when every listed
        // table has the same count in both. QMap orders by key, so the order of the list plays no
        // part.
        QMap<QString, qint64> counts;
        for (const QString& table : seededTables)
            counts.insert(table, rows(table));
        return counts;
    }

    // Every seeded row has exactly one PENDING "CLOUD" upsert in the outbox, and nothing else is there.
    void expectOneOutboxRowPerSeededRow()
    {
        // Keys have the form "table/id", so equal ids in two tables would stay apart.
        QSet<QString> seeded;
        qint64 total = 0;
        for (const QString& table : seededTables) {
            const auto ids = awaitTask(m_database->query(QStringLiteral("SELECT id FROM \"%1\"").arg(table)));
            for (const ResultRow& row : ids)
                seeded.insert(table + QLatin1Char('/') + row.at(0).toText());
            total += ids.size();
        }
        // Read without a condition, so an entry for a table outside the list would be noticed too.
        const QList<OutboxEntry> outbox = awaitTask(m_database->select(m_database->outbox()));
        // The sizes are compared besides the sets because a set hides repeats: a row announced
        // twice would leave both sets equal, but the outbox one entry longer than the total.
        EXPECT_EQ(outbox.size(), total);
        QSet<QString> announced;
        for (const OutboxEntry& entry : outbox) {
            announced.insert(entry.tableName_ + QLatin1Char('/') + entry.rowId);
            EXPECT_EQ(entry.target, QStringLiteral("CLOUD"));
            EXPECT_EQ(entry.status, QStringLiteral("PENDING"));
            EXPECT_EQ(entry.op, QStringLiteral("UPSERT"));
        }
        EXPECT_EQ(announced, seeded);
    }

    // The folder is declared first and so destroyed last, after the seeder, the writer and the
    // database have gone in that order. GoogleTest builds a new fixture for each test, so the ids
    // differ from test to test.
    QTemporaryDir m_dir;
    const QString m_deviceId = newId();
    const QString m_branchId = newId();
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncWriteContext> m_writer;
    std::unique_ptr<DatabaseSeeder> m_seeder;
};

} // namespace

TEST_F(DatabaseSeederTest, BaseDataInOneTransactionThroughTheWritePath)
{
    // Created before the seed because a spy records signals from its construction on. The test
    // takes one tablesChanged signal for one commit, so a seed split over two transactions would
    // give a size of 2.
    QSignalSpy commits(m_database.get(), &Database::tablesChanged);
    awaitTask(m_seeder->seedBaseData());
    ASSERT_EQ(commits.size(), 1);

    // Lists only what the base part fills. The 51 permissions are 31 for the manager, 15 for the
    // cashier and 5 for the waiter; the 5 translations are the English names of the 5 payment
    // methods.
    const QMap<QString, qint64> expected{
        {QStringLiteral("branches"), 1},          {QStringLiteral("devices"), 1},
        {QStringLiteral("languages"), 2},         {QStringLiteral("roles"), 3},
        {QStringLiteral("role_permissions"), 51}, {QStringLiteral("users"), 1},
        {QStringLiteral("payment_methods"), 5},   {QStringLiteral("translations"), 5},
    };
    // value() gives 0 for a table that is not in the map, so this also demands that sections,
    // products and the other sample tables are still empty.
    for (const QString& table : seededTables)
        EXPECT_EQ(rows(table), expected.value(table)) << table.toStdString();
    expectOneOutboxRowPerSeededRow();

    const Branch branch = *awaitTask(m_database->selectOne(m_database->branches()));
    EXPECT_EQ(branch.id, m_branchId);
    EXPECT_EQ(branch.name, QStringLiteral("Merkez Şube"));
    EXPECT_EQ(branch.currency, QStringLiteral("TRY"));
    EXPECT_EQ(branch.defaultLanguage, QStringLiteral("tr"));
    // The row names the device that wrote it, here the device whose id the write context was
    // given.
    EXPECT_EQ(branch.originDeviceId, m_deviceId);

    const Device device = *awaitTask(m_database->selectOne(m_database->devices()));
    EXPECT_EQ(device.id, m_deviceId);
    EXPECT_EQ(device.name, QStringLiteral("Ana Kasa"));
    EXPECT_EQ(device.mode, QStringLiteral("HUB"));
    EXPECT_EQ(device.devicePrefix, QStringLiteral("K1"));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM languages WHERE code = 'tr' AND name = 'Türkçe' "
                                   "AND is_default = 1 AND is_active = 1 AND is_rtl = 0")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM languages WHERE code = 'en' AND name = 'English' "
                                   "AND is_default = 0 AND is_active = 1 AND is_rtl = 0")),
              1);

    // The roles with their default grants, each in the set's order.
    struct RoleCase
    {
        // The key and name are compared as stored text; grants is the exact number of permissions,
        // and the two keys are the first and last of them in insertion order.
        const char* systemKey;
        const char* name;
        qint64 grants;
        const char* firstKey;
        const char* lastKey;
    };
    for (const RoleCase& c : {RoleCase{"manager", "Yönetici", 31, "ticket.open", "online.manage"},
                              RoleCase{"cashier", "Kasiyer", 15, "ticket.open", "report.view"},
                              RoleCase{"waiter", "Garson", 5, "ticket.open", "item.void"}}) {
        SCOPED_TRACE(c.systemKey);
        const auto role =
            awaitTask(m_database->selectOne(m_database->roles(), QStringLiteral("WHERE system_key = ?"),
                                            {SqlValue(QString::fromUtf8(c.systemKey))}));
        // Stops before the dereferences below, which an empty result would make invalid.
        ASSERT_TRUE(role.has_value());
        EXPECT_EQ(role->name, QString::fromUtf8(c.name));
        // A role's permissions carry no order column in this query; rowid stands in for it, as
        // SQLite hands out rising rowids to rows inserted one after another into a new table.
        const auto grants = awaitTask(m_database->select(m_database->rolePermissions(),
                                                         QStringLiteral("WHERE role_id = ? ORDER BY rowid"),
                                                         {SqlValue(role->id)}));
        // Has to be an assertion that stops the test, because first() and last() must not be
        // called on an empty list.
        ASSERT_EQ(grants.size(), c.grants);
        EXPECT_EQ(grants.first().permission, QLatin1String(c.firstKey));
        EXPECT_EQ(grants.last().permission, QLatin1String(c.lastKey));
    }

    // The base data has a single user, so the query needs no condition.
    const User manager = *awaitTask(m_database->selectOne(m_database->users()));
    EXPECT_EQ(manager.name, QStringLiteral("Yönetici"));
    EXPECT_EQ(manager.avatarColor, QStringLiteral("#197FE6"));
    EXPECT_EQ(manager.sortOrder, 0);
    EXPECT_TRUE(manager.isActive);
    EXPECT_FALSE(manager.locale.has_value());
    EXPECT_EQ(manager.pinHash.size(), 89);
    // The stored text must not contain the PIN in plain form, yet verifyPin must accept the PIN
    // against it. The two checks belong together: either alone could pass with a useless hash.
    EXPECT_FALSE(manager.pinHash.contains(QStringLiteral("5860")));
    EXPECT_TRUE(verifyPin(QStringLiteral("5860"), manager.pinHash));
    // The join proves that the role id stored on the user points at the manager role and not
    // merely at some role.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users u JOIN roles r ON r.id = u.role_id "
                                   "WHERE r.system_key = 'manager'")),
              1);

    // An inner join on the English name: a method without one would drop out and a method with two
    // would appear twice, and both would make the lists below differ.
    const auto methods = awaitTask(m_database->query(QStringLiteral(
        "SELECT m.sort_order, m.name, m.kind, m.sub_type, t.value FROM payment_methods m "
        "JOIN translations t ON t.entity_id = m.id AND t.entity_type = 'payment_method' AND t.locale = 'en' "
        "AND t.field = 'name' ORDER BY m.sort_order")));
    // Each line reads order, name, kind, sub type and English name, joined by bars. Cash, for
    // instance, has no sub type and so becomes "0|Nakit|CASH||Cash" with an empty fourth part.
    const QStringList expectedMethods{
        QStringLiteral("0|Nakit|CASH||Cash"),
        QStringLiteral("1|Kredi Kartı|CARD||Credit Card"),
        QStringLiteral("2|Yemek Kartı|MEAL_CARD|Multinet|Meal Card"),
        QStringLiteral("3|Cari Hesap|ACCOUNT||On Account"),
        QStringLiteral("4|Platform Ödemesi|ONLINE||Platform Payment"),
    };
    QStringList actualMethods;
    for (const ResultRow& row : methods) {
        // A null sub type is written as an empty part, so this comparison does not tell null from
        // an empty text.
        actualMethods.append(QString::number(row.at(0).toInteger()) + QLatin1Char('|') + row.at(1).toText() +
                             QLatin1Char('|') + row.at(2).toText() + QLatin1Char('|') +
                             (row.at(3).isNull() ? QString() : row.at(3).toText()) + QLatin1Char('|') +
                             row.at(4).toText());
    }
    EXPECT_EQ(actualMethods, expectedMethods);
}

TEST_F(DatabaseSeederTest, AllDataAddsTheSampleRestaurant)
{
    // Base and sample data together must also be a single commit, so no reader can see the roles
    // without the sample staff.
    QSignalSpy commits(m_database.get(), &Database::tablesChanged);
    awaitTask(m_seeder->seedAllData());
    ASSERT_EQ(commits.size(), 1);

    // The translations are summed by their source: 5 payment methods, 3 modifier groups, 9
    // modifiers, 7 categories and 22 products make 46. The 26 tables agree with the highest names
    // checked below: M-12, B-08 and T-06 give 12 + 8 + 6.
    const QMap<QString, qint64> expected{
        {QStringLiteral("branches"), 1},
        {QStringLiteral("devices"), 1},
        {QStringLiteral("languages"), 2},
        {QStringLiteral("roles"), 3},
        {QStringLiteral("role_permissions"), 51},
        {QStringLiteral("users"), 4},
        {QStringLiteral("payment_methods"), 5},
        {QStringLiteral("translations"), 5 + 3 + 9 + 7 + 22},
        {QStringLiteral("sections"), 3},
        {QStringLiteral("dining_tables"), 26},
        {QStringLiteral("modifier_groups"), 3},
        {QStringLiteral("modifiers"), 9},
        {QStringLiteral("print_routes"), 2},
        {QStringLiteral("categories"), 7},
        {QStringLiteral("products"), 22},
        {QStringLiteral("product_portions"), 8},
        {QStringLiteral("product_modifier_groups"), 17},
        {QStringLiteral("customers"), 2},
    };
    // The whole maps can be compared here, as every table of the list has an expected count.
    EXPECT_EQ(tableCounts(), expected);
    expectOneOutboxRowPerSeededRow();

    // Each translatable sample row has its English name.
    for (const auto& [table, type] :
         {std::pair{"modifier_groups", "modifier_group"}, std::pair{"modifiers", "modifier"},
          std::pair{"categories", "category"}, std::pair{"products", "product"}}) {
        SCOPED_TRACE(table);
        // Counts the rows that have no English translation and expects none. The total above could
        // not show this: one product with two names and another with none would still add up to
        // 22.
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM %1 x WHERE NOT EXISTS (SELECT 1 FROM translations t "
                                 "WHERE t.entity_id = x.id AND t.entity_type = '%2' AND t.locale = 'en')")
                      .arg(QLatin1String(table), QLatin1String(type))),
            0);
    }
    // Needs no condition on language or field, because the sample gives a product just one
    // translation, its English name.
    EXPECT_EQ(awaitTask(m_database->queryValue(QStringLiteral(
                            "SELECT t.value FROM products p JOIN translations t ON t.entity_id = p.id "
                            "WHERE p.name = 'Antrikot'")))
                  .toText(),
              QStringLiteral("Ribeye Steak"));

    // Staff: order, roles, colours and each one's own PIN.
    const auto staff = awaitTask(m_database->query(
        QStringLiteral("SELECT u.sort_order, u.name, r.system_key, u.avatar_color, u.pin_hash FROM users u "
                       "JOIN roles r ON r.id = u.role_id ORDER BY u.sort_order")));
    // The loop indexes four rows, so it must not start with fewer.
    ASSERT_EQ(staff.size(), 4);
    // Three parallel arrays indexed by the staff member's sort order; index 2, for example, is a
    // waiter with colour #16A34A and PIN 7485.
    const char* keys[] = {"manager", "cashier", "waiter", "waiter"};
    const char* colours[] = {"#197FE6", "#7367F0", "#16A34A", "#EA580C"};
    const char* pins[] = {"5860", "9517", "7485", "4629"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(staff[i].at(0).toInteger(), i);
        EXPECT_EQ(staff[i].at(2).toText(), QLatin1String(keys[i]));
        EXPECT_EQ(staff[i].at(3).toText(), QLatin1String(colours[i]));
        EXPECT_TRUE(verifyPin(QLatin1String(pins[i]), staff[i].at(4).toText()));
        // The next person's PIN must be refused, which a seed giving everybody the same PIN would
        // fail. The remainder wraps the last one round: for i = 3 the index is (3 + 1) % 4 = 0,
        // the manager's PIN.
        EXPECT_FALSE(verifyPin(QLatin1String(pins[(i + 1) % 4]), staff[i].at(4).toText()));
    }
    // Only the ending is compared: the role word is fixed here, while what stands before it is
    // left open. The two waiters must still have different names so that they can be told apart on
    // the login.
    EXPECT_TRUE(staff[1].at(1).toText().endsWith(QStringLiteral(" Kasiyer")));
    EXPECT_TRUE(staff[2].at(1).toText().endsWith(QStringLiteral(" Garson")));
    EXPECT_TRUE(staff[3].at(1).toText().endsWith(QStringLiteral(" Garson")));
    EXPECT_NE(staff[2].at(1).toText(), staff[3].at(1).toText());

    // Tables: names padded to two digits, every fifth seats two more.
    const auto tables = awaitTask(m_database->query(QStringLiteral(
        "SELECT t.name, t.capacity, t.sort_order FROM dining_tables t JOIN sections s ON s.id = t.section_id "
        "ORDER BY s.sort_order, t.sort_order")));
    // Looked up by name afterwards. A table that does not exist gives 0 seats from value(), which
    // matches none of the expected numbers.
    QMap<QString, qint64> capacity;
    for (const ResultRow& row : tables)
        capacity.insert(row.at(0).toText(), row.at(1).toInteger());
    // First and last rely on the query's order, by section and then by table. The zero in "M-01"
    // also keeps names in number order when sorted as text.
    EXPECT_EQ(tables.first().at(0).toText(), QStringLiteral("M-01"));
    EXPECT_EQ(tables.last().at(0).toText(), QStringLiteral("T-06"));
    // The M and B tables start from 4 seats and the T tables from 2. M-05 and M-10 are fifth ones
    // and get 4 + 2 = 6, T-05 gets 2 + 2 = 4, and M-12 stays at 4.
    for (const auto& [name, seats] :
         {std::pair{"M-01", 4}, std::pair{"M-05", 6}, std::pair{"M-10", 6}, std::pair{"M-12", 4},
          std::pair{"B-05", 6}, std::pair{"B-08", 4}, std::pair{"T-04", 2}, std::pair{"T-05", 4}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(capacity.value(QLatin1String(name)), seats);
    }

    // Drinks print at the bar, everything else in the kitchen.
    const auto routes = awaitTask(m_database->query(QStringLiteral(
        "SELECT c.name, r.name FROM categories c JOIN print_routes r ON r.id = c.default_print_route_id "
        "ORDER BY c.sort_order")));
    // The inner join leaves out a category without a default route, so 7 rows mean that all 7
    // categories have one.
    ASSERT_EQ(routes.size(), 7);
    for (const ResultRow& row : routes) {
        SCOPED_TRACE(row.at(0).toText().toStdString());
        // The match is on part of the name, so more than one drinks category can go to the bar.
        const bool drinks = row.at(0).toText().contains(QStringLiteral("İçecekler"));
        EXPECT_EQ(row.at(1).toText(), drinks ? QStringLiteral("Bar") : QStringLiteral("Mutfak"));
    }

    // Option links in the listed order, and portions.
    const auto adana = awaitTask(m_database->query(QStringLiteral(
        "SELECT g.name FROM product_modifier_groups l JOIN products p ON p.id = l.product_id "
        "JOIN modifier_groups g ON g.id = l.group_id WHERE p.name = 'Adana Kebap' ORDER BY l.sort_order")));
    // Guards the two index accesses below.
    ASSERT_EQ(adana.size(), 2);
    EXPECT_EQ(adana[0].at(0).toText(), QStringLiteral("Ekstralar"));
    EXPECT_EQ(adana[1].at(0).toText(), QStringLiteral("Çıkarılacaklar"));
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM product_portions o JOIN products p ON p.id = o.product_id "
                             "WHERE p.name = 'Baklava' AND o.name = '8 Dilim' AND o.price = 45000")),
        1);
    // Of the two sample customers, exactly one is a person with this credit limit.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM customers WHERE type = 'PERSON' AND credit_limit = 150000")),
              1);
}

TEST_F(DatabaseSeederTest, DemoDataNeedsTheSystemRolesAndLeavesNothingWhenTheyAreMissing)
{
    // The sample staff need roles to point at, and an empty database has none, so the seed is
    // refused with a StateError. The loop and the outbox count then show that neither rows nor
    // announcements were left.
    EXPECT_THROW(awaitTask(m_seeder->seedDemoData()), StateError);
    for (const QString& table : seededTables)
        EXPECT_EQ(rows(table), 0) << table.toStdString();
    EXPECT_EQ(rows(QStringLiteral("outbox")), 0);

    // After the base part, the wizard's demo seeding finds the roles.
    awaitTask(m_seeder->seedBaseData());
    awaitTask(m_seeder->seedDemoData());
    // The manager from the base part plus three sample staff make 4, the same result as
    // seedAllData gives in one go.
    EXPECT_EQ(rows(QStringLiteral("users")), 4);
    EXPECT_EQ(rows(QStringLiteral("products")), 22);
}

TEST_F(DatabaseSeederTest, AFailedSeedLeavesNothingOfItself)
{
    awaitTask(m_seeder->seedBaseData());
    // Taken after a successful base seed, so the comparison below asks two things of the failed
    // one: it adds nothing and it removes nothing that was there before.
    const QMap<QString, qint64> before = tableCounts();
    const qint64 outboxBefore = rows(QStringLiteral("outbox"));

    // The language codes are unique, so a second base seed fails part-way through.
    EXPECT_ANY_THROW(awaitTask(m_seeder->seedAllData()));
    EXPECT_EQ(tableCounts(), before);
    // The outbox has to roll back with the tables; entries left over would announce rows that were
    // never stored.
    EXPECT_EQ(rows(QStringLiteral("outbox")), outboxBefore);
}
