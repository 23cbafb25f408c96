/*
 * Exercises sections, dining tables and their live lists against the fixture's database, which
 * starts with one section and three tables. Writes go through m_floor and return results whose
 * error codes are compared. Live lists arrive through callbacks, so the tests wait for a condition
 * instead of reading straight after a write. Several refusals are also checked for leaving nothing
 * behind, by comparing the outbox count or the table rows.
 */
#include "pos/FloorRepository.h"

#include "PosFixture.h"
#include "pos/FloorForms.h"
#include "sync/SettingsStore.h"

namespace {

class FloorRepositoryTest : public PosFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, because the repository below is built from the fixture's database and
        // writer.
        PosFixture::SetUp();
        m_floor = std::make_unique<FloorRepository>(*m_database, *m_writer);
    }
    QStringList tableNames(const QList<DiningTable>& tables)
    {
        QStringList names;
        for (const DiningTable& table : tables)
            names.append(table.name);
        return names;
    }
    // Saving without an id creates the section, and the result carries the new id. value() expects
    // success, so use this only for names that will be accepted.
    QString section(const QString& name)
    {
        SectionsCompanion changes;
        changes.name = name;
        return awaitTask(m_floor->saveSection(changes)).value();
    }

    std::unique_ptr<FloorRepository> m_floor;
};

} // namespace

TEST_F(FloorRepositoryTest, LiveListsFollowTheirTables)
{
    QObject receiver;
    // Each emission is kept, not only the newest, so the end of the test can count emissions as
    // well as read the latest rows.
    QList<QList<Section>> sections;
    QList<QList<DiningTable>> tables;
    QList<QList<ActiveTicketView>> active;
    QList<bool> askGuests;
    m_floor->watchSections(&receiver, [&](const QList<Section>& rows) { sections.append(rows); });
    m_floor->watchTables(&receiver, [&](const QList<DiningTable>& rows) { tables.append(rows); });
    m_floor->watchActiveTickets(&receiver, [&](const QList<ActiveTicketView>& rows) { active.append(rows); });
    m_floor->watchAskGuestCount(&receiver, [&](bool ask) { askGuests.append(ask); });
    // Calling last() on an empty list is not allowed, so all four watches must have reported once
    // before the checks below.
    ASSERT_TRUE(waitUntil([&] {
        return !sections.isEmpty() && !tables.isEmpty() && !active.isEmpty() && !askGuests.isEmpty();
    }));
    EXPECT_EQ(sections.last().size(), 1);
    EXPECT_EQ(tableNames(tables.last()), (QStringList{"M-01", "M-02", "M-03"})); // equal sort order: by name
    EXPECT_TRUE(active.last().isEmpty());
    EXPECT_FALSE(askGuests.last());

    // The ticket is opened and closed without calling m_floor, so the list can only have followed
    // the change in the data.
    const QString ticket = openTable(table1);
    ASSERT_TRUE(waitUntil([&] { return active.last().size() == 1; }));
    EXPECT_EQ(active.last()[0].ticket.id, ticket);
    setStatus(ticket, QStringLiteral("CLOSED"));
    ASSERT_TRUE(waitUntil([&] { return active.last().isEmpty(); }));

    awaitTask(
        SettingsStore(*m_database, *m_writer).setBoolSetting(QStringLiteral("pos.ask_guest_count"), true));
    ASSERT_TRUE(waitUntil([&] { return askGuests.last(); }));

    // A section and its tables leave together, in one transaction.
    const qsizetype sectionEmissions = sections.size();
    const qsizetype tableEmissions = tables.size();
    ASSERT_TRUE(awaitTask(m_floor->deleteSection(sectionId)).ok());
    ASSERT_TRUE(waitUntil([&] { return sections.last().isEmpty() && tables.last().isEmpty(); }));
    EXPECT_EQ(sections.size(), sectionEmissions + 1);
    EXPECT_EQ(tables.size(), tableEmissions + 1);
}

TEST_F(FloorRepositoryTest, TablesWithActiveTicketsStay)
{
    const QString ticket = openTable(table1);
    // Both refusals below must leave this count as it is, meaning that nothing was written before
    // the check failed.
    const qint64 outbox = outboxCount();
    EXPECT_EQ(awaitTask(m_floor->deleteDiningTable(table1)).error().code,
              QStringLiteral("TABLE_HAS_ACTIVE_TICKET"));
    EXPECT_EQ(awaitTask(m_floor->deleteSection(sectionId)).error().code,
              QStringLiteral("SECTION_HAS_ACTIVE_TICKET"));
    EXPECT_EQ(outboxCount(), outbox);

    // A bill request keeps the ticket active; once closed, the table may go.
    setStatus(ticket, QStringLiteral("BILL_REQUESTED"));
    EXPECT_FALSE(awaitTask(m_floor->deleteDiningTable(table1)).ok());
    setStatus(ticket, QStringLiteral("CLOSED"));
    EXPECT_TRUE(awaitTask(m_floor->deleteDiningTable(table1)).ok());
    // A deleted table counts as not found, even though its row may remain with deleted_at set.
    EXPECT_EQ(awaitTask(m_floor->deleteDiningTable(table1)).error().code, QStringLiteral("TABLE_NOT_FOUND"));
    EXPECT_TRUE(awaitTask(m_floor->deleteSection(sectionId)).ok());
    // The section's other two tables were never deleted by hand, so zero live rows shows that they
    // went with the section.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE deleted_at IS NULL")).toInteger(), 0);
}

TEST_F(FloorRepositoryTest, BulkTablesAndSectionOrder)
{
    const QString garden = section(QStringLiteral("bahçe"));
    // Five live tables and two deleted ones.
    for (int i = 0; i < 7; ++i) {
        DiningTablesCompanion table;
        table.sectionId = garden;
        table.name = QStringLiteral("Eski %1").arg(i);
        const QString id = awaitTask(m_floor->saveDiningTable(table)).value();
        // Soft deletion keeps the rows in the table, so the bulk add below has to leave them out
        // when it works out where its sort order starts.
        if (i >= 5)
            awaitTask(m_writer->softDeleteRow(m_database->diningTables(), id));
    }
    // Asks for six seats, three tables and numbers from 9 up. Numbers are padded to two digits,
    // giving B-09, B-10 and B-11. Their sort order runs from 5 to 7 because five live tables come
    // first; counting the two deleted ones would have started it at 7.
    ASSERT_TRUE(awaitTask(m_floor->addTablesInBulk(6, 3, 9, QStringLiteral("B-"), garden)).ok());
    const auto added =
        query(QStringLiteral("SELECT name, capacity, sort_order FROM dining_tables WHERE section_id = "
                             "? AND name LIKE 'B-%' ORDER BY sort_order"),
              {garden});
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0].value(u"name").toText(), QStringLiteral("B-09"));
    EXPECT_EQ(added[2].value(u"name").toText(), QStringLiteral("B-11"));
    EXPECT_EQ(added[0].value(u"capacity").toInteger(), 6);
    EXPECT_EQ(added[0].value(u"sort_order").toInteger(), 5);
    EXPECT_EQ(added[2].value(u"sort_order").toInteger(), 7);
    // Asking for 500 tables is no error: the call succeeds and stops at 200.
    EXPECT_TRUE(awaitTask(m_floor->addTablesInBulk(4, 500, 1, QStringLiteral("X"), garden)).ok());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE name LIKE 'X%'")).toInteger(),
              200);
    EXPECT_EQ(awaitTask(m_floor->addTablesInBulk(4, 1, 1, QStringLiteral("Y"), QStringLiteral("nope")))
                  .error()
                  .code,
              QStringLiteral("SECTION_NOT_FOUND"));

    const QString terrace = section(QStringLiteral("Teras"));
    // The position in the list becomes the sort order, so the fixture's section ends up in the
    // middle.
    ASSERT_TRUE(awaitTask(m_floor->reorderSections({terrace, sectionId, garden})).ok());
    const auto order = query(QStringLiteral("SELECT id FROM sections ORDER BY sort_order"));
    EXPECT_EQ(order[0].at(0).toText(), terrace);
    EXPECT_EQ(order[2].at(0).toText(), garden);
    const qint64 outbox = outboxCount();
    // The first id is valid and the second unknown. The unchanged outbox count shows that the
    // valid one was not written on its own.
    EXPECT_FALSE(awaitTask(m_floor->reorderSections({garden, QStringLiteral("nope")})).ok());
    EXPECT_EQ(outboxCount(), outbox);
}

TEST_F(FloorRepositoryTest, NamesAreRequiredBoundedAndUniqueWhereTheyAreShown)
{
    const QString hall = section(QStringLiteral("Teras"));
    const QString garden = section(QStringLiteral("Bahçe"));
    // Returns the whole result so that refusals can be inspected. Four seats is a valid default,
    // which leaves the name as the only thing that can be wrong.
    auto table = [&](const QString& owner, const QString& name, qint64 seats = 4) {
        DiningTablesCompanion changes;
        changes.sectionId = owner;
        changes.name = name;
        changes.capacity = seats;
        return awaitTask(m_floor->saveDiningTable(changes));
    };
    // Saved with spaces around it. The clash with "a1" further down shows that names are compared
    // trimmed and without regard to case.
    const Result<QString> first = table(hall, QStringLiteral(" A1 "));
    ASSERT_TRUE(first.ok()) << first.error().code.toStdString();
    const QString a1 = first.value();
    EXPECT_TRUE(table(garden, QStringLiteral("A1")).ok()); // another section may reuse it
    // Renaming a table to its own name is no clash.
    DiningTablesCompanion rename;
    rename.name = QStringLiteral("a1");
    // Passing the id makes this an update. The duplicate check has to leave out the row being
    // saved, or a table could not be stored again under its own name.
    EXPECT_TRUE(awaitTask(m_floor->saveDiningTable(rename, a1)).ok());

    struct Case
    {
        const char* what;
        // Held as a function so that the save runs inside the loop, under its own trace, and not
        // while the list is being built.
        std::function<Result<QString>()> save;
        const char* code;
        FloorField field; // where the editor shows it
    };
    SectionsCompanion sameSection;
    // Differs from "Teras" only by case and a leading space, which still makes it a duplicate.
    sameSection.name = QStringLiteral(" teras");
    SectionsCompanion blankSection;
    blankSection.name = QStringLiteral("  ");
    const QList<Case> cases = {
        {"table name taken", [&] { return table(hall, QStringLiteral("a1")); }, "DUPLICATE_TABLE_NAME",
         FloorField::name},
        {"blank table name", [&] { return table(hall, QStringLiteral("   ")); }, "FLOOR_NAME_REQUIRED",
         FloorField::name},
        {"long table name", [&] { return table(hall, QString(41, QLatin1Char('x'))); }, "FLOOR_NAME_TOO_LONG",
         FloorField::name},
        {"no seats", [&] { return table(hall, QStringLiteral("A2"), 0); }, "INVALID_SEATS",
         FloorField::seats},
        {"section name taken", [&] { return awaitTask(m_floor->saveSection(sameSection)); },
         "DUPLICATE_SECTION_NAME", FloorField::name},
        {"blank section name", [&] { return awaitTask(m_floor->saveSection(blankSection)); },
         "FLOOR_NAME_REQUIRED", FloorField::name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QString> saved = c.save();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().code, QString::fromLatin1(c.code));
        EXPECT_EQ(floorFieldOf(saved.error()), c.field);
    }
    // A bulk add that would repeat a name writes none of its tables.
    ASSERT_TRUE(awaitTask(m_floor->addTablesInBulk(4, 2, 1, QStringLiteral("A"), hall)).ok()); // A01, A02
    // Would create A02, A03 and A04. Only A02 is taken, yet the other two must not be written
    // either.
    const Result<void> again = awaitTask(m_floor->addTablesInBulk(4, 3, 2, QStringLiteral("A"), hall));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, QStringLiteral("DUPLICATE_TABLE_NAME"));
    // The flag says the error came from a bulk add, so the same code points at the prefix box
    // instead of the name box.
    EXPECT_EQ(floorFieldOf(again.error(), true), FloorField::prefix)
        << "a bulk add's names come from its prefix";
    EXPECT_EQ(floorFieldOf(awaitTask(m_floor->deleteSection(QStringLiteral("no-such-section"))).error()),
              std::nullopt)
        << "a refusal of no field shows on the form's line";
    // The three are a1, A01 and A02; A03 or A04 would show up here if the refused add had written
    // part of its tables.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE section_id = ?"), {hall}).toInteger(),
        3);
}
