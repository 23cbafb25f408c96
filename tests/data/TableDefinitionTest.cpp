// The generated table definitions: exact DDL, integrity check texts, row reading, text and map
// forms of rows and change sets.
#include "EnvelopeValues.h"
#include "data/DbError.h"
#include "data/SchemaEntities.h"
#include "data/tables/AllTables.h"

#include <QHash>

#include <gtest/gtest.h>

// Checks the table definitions as plain objects and text; no statement here is run against a
// database. SchemaEntities or a table built on its own supplies the definitions, and each test
// creates its own, so nothing is shared between tests. Values to be written go from a companion
// through toColumns into a ValueMap, which validateIntegrity judges for an insert or an update.
// Values read back go from a hand-built ResultRow through mapRow into a row object, which is then
// compared as columns, JSON, text and hash.
TEST(TableDefinitionTest, CreateStatementsMatchTheDeclaredSchema)
{
    SchemaEntities schema;
    // The cases differ in shape: text defaults (branches), an autoincrement key declared on the
    // column itself with no closing key clause (outbox), booleans with and without a default
    // (languages, user_permission_overrides), nullable REAL columns (dining_tables) and keys not
    // called id (sync_cursors, paired_devices).
    const struct
    {
        // A reference to the object inside `schema`, so `schema` has to be declared first and
        // outlive the cases.
        const TableDefinition& table;
        QString expected;
    } cases[] = {
        {schema.branches(),
         "CREATE TABLE IF NOT EXISTS \"branches\" (\"id\" TEXT NOT NULL, \"branch_id\" TEXT NOT NULL, "
         "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"hlc\" TEXT NOT NULL, "
         "\"origin_device_id\" TEXT NOT NULL, \"deleted_at\" INTEGER NULL, \"name\" TEXT NOT NULL, "
         "\"address\" TEXT NULL, \"tax_office\" TEXT NULL, \"tax_no\" TEXT NULL, "
         "\"currency\" TEXT NOT NULL DEFAULT 'TRY', \"default_language\" TEXT NOT NULL DEFAULT 'tr', "
         "PRIMARY KEY (\"id\"));"},
        {schema.outbox(),
         "CREATE TABLE IF NOT EXISTS \"outbox\" (\"seq\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
         "\"change_id\" TEXT NOT NULL, \"table_name\" TEXT NOT NULL, \"row_id\" TEXT NOT NULL, "
         "\"op\" TEXT NOT NULL, \"hlc\" TEXT NOT NULL, \"payload_json\" TEXT NOT NULL, \"target\" TEXT NOT "
         "NULL, "
         "\"status\" TEXT NOT NULL DEFAULT 'PENDING', \"attempts\" INTEGER NOT NULL DEFAULT 0, "
         "\"created_at\" INTEGER NOT NULL);"},
        {schema.languages(),
         "CREATE TABLE IF NOT EXISTS \"languages\" (\"id\" TEXT NOT NULL, \"branch_id\" TEXT NOT NULL, "
         "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"hlc\" TEXT NOT NULL, "
         "\"origin_device_id\" TEXT NOT NULL, \"deleted_at\" INTEGER NULL, \"code\" TEXT NOT NULL, "
         "\"name\" TEXT NOT NULL, \"is_rtl\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_rtl\" IN (0, 1)), "
         "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), "
         "\"is_default\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_default\" IN (0, 1)), PRIMARY KEY "
         "(\"id\"));"},
        {schema.userPermissionOverrides(),
         "CREATE TABLE IF NOT EXISTS \"user_permission_overrides\" (\"id\" TEXT NOT NULL, \"branch_id\" TEXT "
         "NOT NULL, "
         "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"hlc\" TEXT NOT NULL, "
         "\"origin_device_id\" TEXT NOT NULL, \"deleted_at\" INTEGER NULL, \"user_id\" TEXT NOT NULL, "
         "\"permission\" TEXT NOT NULL, \"allow\" INTEGER NOT NULL CHECK (\"allow\" IN (0, 1)), PRIMARY KEY "
         "(\"id\"));"},
        {schema.diningTables(),
         "CREATE TABLE IF NOT EXISTS \"dining_tables\" (\"id\" TEXT NOT NULL, \"branch_id\" TEXT NOT NULL, "
         "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"hlc\" TEXT NOT NULL, "
         "\"origin_device_id\" TEXT NOT NULL, \"deleted_at\" INTEGER NULL, \"section_id\" TEXT NOT NULL, "
         "\"name\" TEXT NOT NULL, \"capacity\" INTEGER NOT NULL DEFAULT 4, \"shape\" TEXT NOT NULL DEFAULT "
         "'rect', "
         "\"pos_x\" REAL NULL, \"pos_y\" REAL NULL, \"sort_order\" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY "
         "(\"id\"));"},
        {schema.hlcState(), "CREATE TABLE IF NOT EXISTS \"hlc_state\" (\"id\" INTEGER NOT NULL DEFAULT 1, "
                            "\"last_hlc\" TEXT NOT NULL, PRIMARY KEY (\"id\"));"},
        {schema.syncCursors(), "CREATE TABLE IF NOT EXISTS \"sync_cursors\" (\"peer\" TEXT NOT NULL, "
                               "\"last_pulled_seq\" INTEGER NOT NULL DEFAULT 0, \"last_push_at\" INTEGER "
                               "NULL, PRIMARY KEY (\"peer\"));"},
        {schema.pairedDevices(),
         "CREATE TABLE IF NOT EXISTS \"paired_devices\" (\"device_id\" TEXT NOT NULL, \"name\" TEXT NOT "
         "NULL, "
         "\"mode\" TEXT NOT NULL, \"token_hash\" TEXT NOT NULL, \"device_prefix\" TEXT NOT NULL, "
         "\"paired_at\" INTEGER NOT NULL, \"last_seen_at\" INTEGER NULL, \"last_address\" TEXT NULL, "
         "\"revoked_at\" INTEGER NULL, PRIMARY KEY (\"device_id\"));"},
        {schema.categories(),
         "CREATE TABLE IF NOT EXISTS \"categories\" (\"id\" TEXT NOT NULL, \"branch_id\" TEXT NOT NULL, "
         "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"hlc\" TEXT NOT NULL, "
         "\"origin_device_id\" TEXT NOT NULL, \"deleted_at\" INTEGER NULL, \"name\" TEXT NOT NULL, "
         "\"parent_id\" TEXT NULL, \"color\" TEXT NULL, \"icon\" TEXT NULL, "
         "\"kdv_rate_bp\" INTEGER NOT NULL DEFAULT 1000, \"default_print_route_id\" TEXT NULL, "
         "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), "
         "\"sort_order\" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (\"id\"));"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.actualTableName().toStdString());
        // The comparison is exact down to spaces and column order. EXPECT rather than ASSERT lets
        // the remaining tables be checked after a mismatch.
        EXPECT_EQ(c.table.createTableStatement().toStdString(), c.expected.toStdString());
    }
}

TEST(TableDefinitionTest, ColumnCountsKindsAndRequiredColumns)
{
    SchemaEntities schema;
    const struct
    {
        const TableDefinition& table;
        // For replicated tables this counts the six required envelope columns and the nullable
        // deleted_at as well: branches has 7 + 6 = 13.
        int columns;
        bool replicated;
        const char* required; // beyond the envelope for replicated tables
    } cases[] = {
        {schema.branches(), 13, true, "name"},
        {schema.devices(), 12, true, "name mode devicePrefix"},
        {schema.settings(), 9, true, "key value"},
        {schema.languages(), 12, true, "code name"},
        {schema.translations(), 12, true, "entityType entityId locale value"},
        {schema.roles(), 9, true, "name"},
        {schema.rolePermissions(), 9, true, "roleId permission"},
        {schema.users(), 14, true, "name roleId pinHash"},
        {schema.userPermissionOverrides(), 10, true, "userId permission allow"},
        {schema.auditLogs(), 14, true, "action"},
        {schema.sections(), 9, true, "name"},
        {schema.diningTables(), 14, true, "sectionId name"},
        {schema.reservations(), 14, true, "customerName startsAt"},
        {schema.categories(), 15, true, "name"},
        {schema.products(), 15, true, "categoryId name basePrice"},
        {schema.productPortions(), 11, true, "productId name price"},
        {schema.modifierGroups(), 12, true, "name"},
        {schema.modifiers(), 11, true, "groupId name"},
        {schema.productModifierGroups(), 10, true, "productId groupId"},
        {schema.outbox(), 11, false, "changeId tableName_ rowId op hlc payloadJson target createdAt"},
        {schema.syncCursors(), 3, false, "peer"},
        {schema.conflicts(), 9, false, "id tableName_ rowId remotePayloadJson reason createdAt"},
        {schema.hlcState(), 2, false, "lastHlc"},
        {schema.pairedDevices(), 9, false, "deviceId name mode tokenHash devicePrefix pairedAt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.actualTableName().toStdString());
        EXPECT_EQ(c.table.columns().size(), c.columns);
        EXPECT_EQ(c.table.isReplicated(), c.replicated);
        // The flag and the C++ class must agree. The pointer form of dynamic_cast yields null for
        // a table that is not a ReplicatedTable, so it can be compared with the flag directly.
        EXPECT_EQ(dynamic_cast<const ReplicatedTable*>(&c.table) != nullptr, c.replicated);
        // Exactly one space may separate the names, since a double space would give an empty
        // entry. They are field names in column order, not SQL names, hence tableName_ and
        // devicePrefix.
        QStringList expected = QString::fromLatin1(c.required).split(QLatin1Char(' '));
        // deletedAt is left out because it may be null. Settings thus expects 6 + 2 = 8 names out
        // of its 9 columns.
        if (c.replicated)
            expected =
                QStringList{"id", "branchId", "createdAt", "updatedAt", "hlc", "originDeviceId"} + expected;
        // With no values at all and the insert flag set, every column that is neither nullable nor
        // filled in by SQLite is reported. For hlc_state that is lastHlc alone, as its id defaults
        // to 1; for outbox, seq, status and attempts stay out of the list.
        const VerificationResult result = c.table.validateIntegrity(ValueMap(), true);
        QStringList missing;
        for (const auto& [field, text] : result.failures()) {
            missing.append(field);
            EXPECT_EQ(text, QStringLiteral("This value was required, but isn't present"));
        }
        // Comparing whole lists catches a column that is missing, one reported needlessly and one
        // out of order.
        EXPECT_EQ(missing, expected);
        // Without the insert flag an absent column means "leave it as it is", so even an empty map
        // passes.
        EXPECT_TRUE(c.table.validateIntegrity(ValueMap(), false).isValid());
    }
}

TEST(TableDefinitionTest, IntegrityCheckRefusesMissingAndNullValues)
{
    const BranchesTable branches;
    BranchesCompanion insert;
    // Fills the whole required envelope, which leaves name as the one required column still
    // absent.
    stampEnvelope(insert, QStringLiteral("b1"), 1, QStringLiteral("h"), QStringLiteral("d"));
    {
        const VerificationResult result = branches.validateIntegrity(insert, true);
        // ASSERT, because the next lines index the first failure and would read past the end of an
        // empty list.
        ASSERT_EQ(result.failures().size(), 1);
        EXPECT_EQ(result.failures()[0].first, QStringLiteral("name"));
        EXPECT_EQ(result.failures()[0].second, QStringLiteral("This value was required, but isn't present"));
    }
    insert.name = QStringLiteral("Merkez");
    EXPECT_TRUE(branches.validateIntegrity(insert, true).isValid()) << "currency has a default";

    BranchesCompanion nullCurrency = insert;
    // A default-constructed QString is null to Qt, yet assigning it makes the column present with
    // empty text. Only an SqlValue without content, or nullopt on a nullable field, stands for SQL
    // null.
    nullCurrency.currency = QString();
    EXPECT_TRUE(branches.validateIntegrity(nullCurrency, true).isValid()) << "an empty text is not null";
    ValueMap withNull = insert.toColumns();
    // Goes through the map, keyed by SQL name, to put a real null into a column that may not hold
    // one. The column's default does not help: it applies when the column is absent, not when null
    // is given explicitly.
    withNull.insert(QStringLiteral("currency"), SqlValue());
    const VerificationResult refused = branches.validateIntegrity(withNull, true);
    ASSERT_EQ(refused.failures().size(), 1);
    EXPECT_EQ(refused.failureFor(QStringLiteral("currency")),
              QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus "
                             "can't be inserted."));

    BranchesCompanion onlyCurrency;
    onlyCurrency.currency = QStringLiteral("EUR");
    // The envelope and name are absent here, which is fine for an update.
    EXPECT_TRUE(branches.validateIntegrity(onlyCurrency, false).isValid());
    // Only columns that were assigned reach the map, so an update built from it touches nothing
    // else.
    EXPECT_EQ(onlyCurrency.toColumns(), (ValueMap{{QStringLiteral("currency"), QStringLiteral("EUR")}}));

    BranchesCompanion nullAddress;
    // A nullable field has three states: absent, present with null, and present with a value.
    // Assigning nullopt gives the second, so the column appears in the map and an update can clear
    // it.
    nullAddress.address = std::nullopt;
    EXPECT_EQ(nullAddress.toColumns(), (ValueMap{{QStringLiteral("address"), SqlValue()}}));
    EXPECT_TRUE(BranchesCompanion().toColumns().isEmpty());
}

TEST(TableDefinitionTest, MapRowReadsByNameWithAndWithoutPrefix)
{
    const SectionsTable sections;
    // The last column is a bare "id" holding "other", as a join might return. If the prefix were
    // ignored, section.id would read "other" instead of "s1".
    const QStringList names{"s.id",         "s.branch_id",
                            "s.created_at", "s.updated_at",
                            "s.hlc",        "s.origin_device_id",
                            "s.deleted_at", "s.name",
                            "s.sort_order", "id"};
    const ResultRow prefixed(names, {QStringLiteral("s1"), QStringLiteral("b"), qint64(5), qint64(6),
                                     QStringLiteral("h"), QStringLiteral("d"), SqlValue(),
                                     QStringLiteral("Salon"), qint64(3), QStringLiteral("other")});
    const Section section = sections.mapRow(prefixed, u"s");
    EXPECT_EQ(section.id, QStringLiteral("s1"));
    EXPECT_EQ(section.createdAt, 5);
    // SQL null in a nullable column becomes an empty optional, which toString below prints as
    // null.
    EXPECT_FALSE(section.deletedAt.has_value());
    EXPECT_EQ(section.name, QStringLiteral("Salon"));
    EXPECT_EQ(section.sortOrder, 3);
    EXPECT_EQ(
        section.toString(),
        QStringLiteral("Section(id: s1, branchId: b, createdAt: 5, updatedAt: 6, hlc: h, originDeviceId: d, "
                       "deletedAt: null, name: Salon, sortOrder: 3)"));

    // The same columns without a prefix and with deleted_at left out. Values are matched to these
    // names by position, so both lists need the same length and order.
    const QStringList bare{"id",  "branch_id",        "created_at", "updated_at",
                           "hlc", "origin_device_id", "name",       "sort_order"};
    const ResultRow row(bare, {QStringLiteral("s2"), QStringLiteral("b"), qint64(1), qint64(1),
                               QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("Bahçe"), qint64(0)});
    EXPECT_EQ(sections.mapRow(row).name, QStringLiteral("Bahçe")) << "a missing nullable column reads null";

    // Differs from the row above in having null for name, which is NOT NULL: mapRow refuses it
    // instead of handing back an empty text.
    const ResultRow nullName(bare, {QStringLiteral("s2"), QStringLiteral("b"), qint64(1), qint64(1),
                                    QStringLiteral("h"), QStringLiteral("d"), SqlValue(), qint64(0)});
    EXPECT_THROW((void)sections.mapRow(nullName), DbError);
    // Falling back to bare names would let a joined query fill a row from another table's columns
    // unnoticed.
    EXPECT_THROW((void)sections.mapRow(row, u"s"), DbError) << "with a prefix the bare names do not count";
}

TEST(TableDefinitionTest, RowAndChangeSetForms)
{
    const LanguagesTable languages;
    // Taking the names from the layout keeps them in declared column order; the twelve values
    // below must follow that order.
    const QStringList names = languages.layout().sqlNames;
    const ResultRow stored(names, {QStringLiteral("l1"), QStringLiteral("b"), qint64(1), qint64(2),
                                   QStringLiteral("h"), QStringLiteral("d"), SqlValue(), QStringLiteral("ar"),
                                   QStringLiteral("العربية"), qint64(1), qint64(1), qint64(0)});
    const Language language = languages.mapRow(stored);
    EXPECT_TRUE(language.isRtl);
    // A full row writes out every column, null deleted_at included, unlike a companion, which
    // leaves out what was not assigned.
    const ValueMap columns = language.toColumns();
    EXPECT_EQ(columns.size(), 12);
    EXPECT_EQ(columns.value(u"is_rtl"), SqlValue(true));
    EXPECT_TRUE(columns.contains(u"deleted_at"));
    EXPECT_TRUE(columns.value(u"deleted_at").isNull());
    // Keys keep the declared column order rather than being sorted, and use field names instead of
    // SQL names.
    EXPECT_EQ(language.toJson().keys(),
              (QStringList{"id", "branchId", "createdAt", "updatedAt", "hlc", "originDeviceId", "deletedAt",
                           "code", "name", "isRtl", "isActive", "isDefault"}));
    // Compared as UTF-8 bytes: no spaces, Arabic letters unescaped, and the stored 1, 1 and 0 of
    // the flags written as true, true and false.
    EXPECT_EQ(
        language.toJson().toJsonText(),
        QStringLiteral("{\"id\":\"l1\",\"branchId\":\"b\",\"createdAt\":1,\"updatedAt\":2,\"hlc\":\"h\","
                       "\"originDeviceId\":\"d\",\"deletedAt\":null,\"code\":\"ar\",\"name\":\"العربية\","
                       "\"isRtl\":true,\"isActive\":true,\"isDefault\":false}")
            .toUtf8());

    // Mapped a second time to get a separate object, so equality has to rest on the values.
    const Language same = languages.mapRow(stored);
    EXPECT_EQ(same, language);
    EXPECT_EQ(qHash(same), qHash(language));
    Language later = language;
    later.updatedAt = 3;
    EXPECT_NE(later, language);
    // Equal rows must hash alike, but the reverse is not a rule: hashes of different rows may
    // collide in general. This line checks only that updatedAt takes part, with 2 against 3.
    EXPECT_NE(qHash(later), qHash(language));

    // Settings has nine columns, and rowid is listed as a tenth field. Companions of tables whose
    // integer primary key is SQLite's rowid itself, such as hlc_state below and outbox further
    // down, do not have it.
    EXPECT_EQ(
        SettingsCompanion().toString(),
        QStringLiteral(
            "SettingsCompanion(id: Value.absent(), branchId: Value.absent(), createdAt: Value.absent(), "
            "updatedAt: Value.absent(), hlc: Value.absent(), originDeviceId: Value.absent(), "
            "deletedAt: Value.absent(), key: Value.absent(), value: Value.absent(), "
            "rowid: Value.absent())"));
    HlcStateCompanion clock;
    clock.id = qint64(1);
    clock.lastHlc = QStringLiteral("000000000000005-00000-d");
    EXPECT_EQ(clock.toString(),
              QStringLiteral("HlcStateCompanion(id: Value(1), lastHlc: Value(000000000000005-00000-d))"));
    DiningTablesCompanion table;
    table.posX = 1.5;
    // Present with null prints as Value(null), which must stay distinct from Value.absent().
    table.posY = std::nullopt;
    EXPECT_TRUE(table.toString().contains(QStringLiteral("posX: Value(1.5), posY: Value(null)")));
    EXPECT_EQ(qHash(table), qHash(DiningTablesCompanion(table)));

    EXPECT_EQ(OutboxCompanion().toString().count(QStringLiteral("rowid")), 0);
    // The trailing underscore of the field name is kept in the JSON key, though the SQL column is
    // table_name.
    EXPECT_TRUE(OutboxEntry().toJson().contains(u"tableName_"));
    EXPECT_TRUE(SyncConflict().toJson().contains(u"tableName_"));
}

TEST(TableDefinitionTest, AliasCopiesAndColumnLookup)
{
    SchemaEntities schema;
    const HlcStateTable& own = schema.hlcState();
    EXPECT_EQ(&own, &schema.hlcState()) << "one object per table";
    // In an SQLite upsert, "excluded" names the row that could not be inserted. The alias is a
    // separate object under that name, while actualTableName still gives the real table.
    const HlcStateTable excluded = own.createAlias(QStringLiteral("excluded"));
    EXPECT_EQ(excluded.effectiveName(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.actualTableName(), QStringLiteral("hlc_state"));
    // The alias name counts in equality and hash: an alias differs from its table, yet two aliases
    // made alike are equal.
    EXPECT_FALSE(excluded == own);
    EXPECT_TRUE(excluded == own.createAlias(QStringLiteral("excluded")));
    EXPECT_EQ(qHash(excluded), qHash(own.createAlias(QStringLiteral("excluded"))));
    EXPECT_EQ(excluded.columns().at(1).ownerName, QStringLiteral("excluded"));
    // Making the alias rewrites the owner name in the copy's columns only.
    EXPECT_EQ(own.columns().at(1).ownerName, QStringLiteral("hlc_state"));

    const auto& byName = schema.outbox().columnsByName();
    // Both calls return the same map object, so it is not rebuilt for each lookup. Its keys are
    // SQL names such as seq.
    EXPECT_EQ(&byName, &schema.outbox().columnsByName());
    EXPECT_TRUE(byName.value(QStringLiteral("seq")).autoIncrement);
    EXPECT_EQ(schema.pairedDevices().primaryKey().at(0).name, QStringLiteral("device_id"));
    // The lookup returns a pointer to the schema's own object, which callers may compare by
    // address.
    EXPECT_EQ(schema.tableNamed(u"products"), &schema.products());
}
