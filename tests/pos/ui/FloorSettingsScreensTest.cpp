/*
 * Drives the floor settings screens with clicks and typed text in a test window and checks the
 * results in the database behind them. Each test opens one screen, fills its dialogs and waits for
 * an error, a closed dialog or a changed row before it goes on. The tests cover adding tables in
 * bulk and singly, refusing to delete a table in use, and booking a reservation and marking its
 * guests as arrived. Expected messages are the English ones, because the window is created in that
 * language.
 */
#include "pos/TicketService.h"
#include "pos/ui/ReservationDialog.h"
#include "pos/ui/ReservationsScreen.h"
#include "pos/ui/SectionsTablesScreen.h"
#include "shell/providers/PosProviders.h"
#include "shell/ui/EditorForm.h"
#include "shell/ui/FormTextField.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Combines a seeded data scope with a window and finds widgets by their keys. The SQL helpers read
// the database directly, so a check does not depend on what the screen displays.
class FloorSettingsScreensTest : public ::testing::Test
{
protected:
    // Signs a user in before any screen is built or any service is called.
    FloorSettingsScreensTest() { m_scope.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860")); }
    // Meant to be called once per test, because it gives the window its layout and a Qt widget can
    // have only one. The window is the screen's parent and so deletes it.
    template <typename Screen> Screen* open()
    {
        auto* layout = new QVBoxLayout(&m_window);
        auto* screen = new Screen(FloorSettingsServices::from(m_scope.container()), &m_window);
        layout->addWidget(screen);
        UiTestWindow::settle();
        return screen;
    }
    QString sectionId(const QString& name)
    {
        return text(QStringLiteral("SELECT id FROM sections WHERE name = ?"), {name});
    }
    // Returns the single value of a query as text, and number does the same for integers. Both
    // block until the database has answered.
    QString text(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_scope.database().queryValue(sql, std::move(params))).toText();
    }
    qint64 number(const QString& sql, SqlParams params = {})
    {
        return awaitTask(m_scope.database().queryValue(sql, std::move(params))).toInteger();
    }
    // Waits for the widget to become visible, so it can follow a click directly. It returns false
    // if the widget does not appear in time, which lets a test stop with ASSERT_TRUE.
    bool shows(const QString& key)
    {
        return waitUntil([&] { return findVisible(&m_window, key) != nullptr; });
    }
    // A form's text field by its key (the field's own key ends in "-field").
    FormTextField* field(const QString& key)
    {
        return findVisible<FormTextField>(&m_window, key + QStringLiteral("-field"));
    }
    // Does not wait for the field, so the dialog must already be showing. A missing field ends
    // only this helper, not the test that called it.
    void type(const QString& key, const QString& value)
    {
        auto* field = this->field(key);
        ASSERT_TRUE(field) << key.toStdString();
        // Selects the present text so that typing replaces it. Without this, typing 8 into a start
        // field holding 9 would add to the 9.
        field->input()->selectAll();
        QTest::keyClicks(field->input(), value);
    }
    // The marker text keeps a field that is not there apart from one that has no error. It also
    // makes the function usable inside waitUntil while a dialog is still being built.
    QString fieldError(const QString& key)
    {
        auto* field = this->field(key);
        return field ? field->error() : QStringLiteral("<no field>");
    }
    // Clicks the primary button of the open dialog and returns without waiting for the outcome, so
    // callers follow it with a waitUntil.
    void save() { clickKey(&m_window, QStringLiteral("appDialogPrimary")); }

    // Declared before the window, so it is destroyed after it. The screens in the window are built
    // on services from this container, which must outlive them.
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en, false, QSize(1280, 800)};
};

// The seeded section holds tables up to B-08, which is why the dialog offers the prefix B- and the
// start number 9. Refused input leaves the dialog open, so the same dialog is corrected and saved
// again until it is accepted.
TEST_F(FloorSettingsScreensTest, BulkAddNamesTablesAfterTheSectionsAndRefusesWhatItCannotWrite)
{
    open<SectionsTablesScreen>();
    const QString garden = sectionId(QStringLiteral("Bahçe"));
    ASSERT_TRUE(shows(QStringLiteral("section-chip-") + garden));
    clickKey(&m_window, QStringLiteral("section-chip-") + garden);
    clickKey(&m_window, QStringLiteral("tables-bulk"));
    ASSERT_TRUE(shows(QStringLiteral("bulk-prefix")));
    EXPECT_EQ(field(QStringLiteral("bulk-prefix"))->text(), QStringLiteral("B-"));
    EXPECT_EQ(field(QStringLiteral("bulk-start"))->text(), QStringLiteral("9"));

    type(QStringLiteral("bulk-count"), QStringLiteral("500"));
    save();
    ASSERT_TRUE(waitUntil([&] {
        return fieldError(QStringLiteral("bulk-count")) ==
               QStringLiteral("At most 200 tables can be added at once");
    }));
    // A name the section already has is refused at the prefix, with nothing written.
    type(QStringLiteral("bulk-count"), QStringLiteral("3"));
    // Three tables from 8 would be B-08, B-09 and B-10. Only the first one exists, yet the whole
    // batch is refused. Had the other two been written, the next save from 9 would clash with
    // them.
    type(QStringLiteral("bulk-start"), QStringLiteral("8"));
    save();
    ASSERT_TRUE(waitUntil([&] {
        return fieldError(QStringLiteral("bulk-prefix")) ==
               QStringLiteral("This section already has a table named B-08");
    }));
    type(QStringLiteral("bulk-start"), QStringLiteral("9"));
    save();
    // The editor closes only after a successful save, so its disappearance is the signal that the
    // rows can be counted.
    ASSERT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("bulk-tables-editor")); }));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE section_id = ? AND name IN "
                                    "('B-09', 'B-10', 'B-11')"),
                     {garden}),
              3);

    clickKey(&m_window, QStringLiteral("new-table"));
    ASSERT_TRUE(shows(QStringLiteral("table-name")));
    // Written in lower case to show that names are compared without regard to case, since the
    // table just added is B-10.
    type(QStringLiteral("table-name"), QStringLiteral("b-10"));
    // Zero seats is treated like an empty field. The seats have to be put right before the refusal
    // of the name is checked.
    type(QStringLiteral("table-seats"), QStringLiteral("0"));
    save();
    ASSERT_TRUE(waitUntil([&] {
        return fieldError(QStringLiteral("table-seats")) == QStringLiteral("This field is required");
    }));
    type(QStringLiteral("table-seats"), QStringLiteral("2"));
    save();
    ASSERT_TRUE(waitUntil([&] {
        return fieldError(QStringLiteral("table-name")) ==
               QStringLiteral("This section already has a table named b-10");
    }));
    // The 8 seeded tables plus the 3 from the accepted batch; none of the refused saves added a
    // row.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE section_id = ?"), {garden}),
              11);
}

// The refusal comes after the user has confirmed the deletion, and it appears as a message of the
// whole form rather than at one field.
TEST_F(FloorSettingsScreensTest, ATableWithAnOpenTicketIsNotDeleted)
{
    const QString table = text(QStringLiteral("SELECT id FROM dining_tables WHERE name = 'M-01'"));
    // Opened through the ticket service before the screen exists, so the table is already in use
    // when the screen first shows it.
    ASSERT_TRUE(awaitTask(m_scope.container()
                              .read(ticketServiceProvider)
                              .openTicket(TicketType::dineIn, std::nullopt, 2, table))
                    .ok());
    open<SectionsTablesScreen>();
    ASSERT_TRUE(shows(QStringLiteral("settings-table-M-01")));
    clickKey(&m_window, QStringLiteral("settings-table-M-01"));
    ASSERT_TRUE(shows(QStringLiteral("table-delete")));
    clickKey(&m_window, QStringLiteral("table-delete"));
    ASSERT_TRUE(shows(QStringLiteral("confirmDeleteConfirm")));
    clickKey(&m_window, QStringLiteral("confirmDeleteConfirm"));
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each try, and checked for null, because the form may not be there at
        // every moment of the wait.
        auto* form = m_window.findChild<EditorForm*>();
        return form &&
               form->message() == QStringLiteral("The table has an open ticket; close or move it first");
    }));
    // The row must still be there with deleted_at unset, as a soft delete would keep the row and
    // only fill in that column.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM dining_tables WHERE id = ? AND deleted_at IS NULL"),
                     {table}),
              1);
}

// The queries here have no WHERE clause, so they rely on the reservation made in this test being
// the only one in the table.
TEST_F(FloorSettingsScreensTest, AReservationNeedsANameAndIsSettledFromItsRow)
{
    auto* screen = open<ReservationsScreen>();
    clickKey(&m_window, QStringLiteral("new-reservation"));
    ASSERT_TRUE(shows(QStringLiteral("reservation-name")));
    // Spaces alone do not count as a name. The later call to type selects them first, so the saved
    // name is just Ada.
    type(QStringLiteral("reservation-name"), QStringLiteral("   "));
    save();
    ASSERT_TRUE(waitUntil([&] {
        return fieldError(QStringLiteral("reservation-name")) == QStringLiteral("This field is required");
    }));
    type(QStringLiteral("reservation-name"), QStringLiteral("Ada"));
    save();
    ASSERT_TRUE(waitUntil([&] { return !findVisible(&m_window, QStringLiteral("reservation-editor")); }));
    // The next full hour is on today's list, or on tomorrow's from 23:00 on.
    const QDate booked =
        QDateTime::fromMSecsSinceEpoch(number(QStringLiteral("SELECT starts_at FROM reservations"))).date();
    // Moves the list one day on only if the booking fell past midnight, so the test gives the same
    // result at any hour.
    if (booked != screen->shownDay())
        clickKey(&m_window, QStringLiteral("day-next"));
    ASSERT_TRUE(shows(QStringLiteral("reservation-Ada")));
    // The guest count was never typed, so this is the value the dialog starts with.
    EXPECT_EQ(number(QStringLiteral("SELECT guest_count FROM reservations")), 2);
    // The action is found by its object name and triggered directly, without opening a menu. It
    // has to come after the row is shown, because the lookup itself does not wait.
    auto* arrived = m_window.findChild<QAction*>(QStringLiteral("reservation-seated"));
    ASSERT_TRUE(arrived);
    arrived->trigger();
    ASSERT_TRUE(waitUntil(
        [&] { return text(QStringLiteral("SELECT status FROM reservations")) == QStringLiteral("SEATED"); }));
    // The stored status is waited for first and the chip second, as the screen may refresh later
    // than the write. SEATED in the database reads as Arrived on the chip.
    ASSERT_TRUE(waitUntil([&] {
        auto* chip = findVisible<ReservationStatusChip>(&m_window, QStringLiteral("reservation-status"));
        return chip && chip->text() == QStringLiteral("Arrived");
    }));
}

} // namespace
