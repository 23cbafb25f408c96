/*
 * Tests loading and saving of template settings per job kind, checking the store's results against
 * the rows in print_templates. Rows come either from the store's own save or straight from
 * addTemplateRow(), which lets a test set up duplicates and malformed bodies. Tests that compare
 * update times or the age of rows move the fixture's clock between writes.
 */
#include "printing/PrintTemplateStore.h"

#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "printing/PrintJobCodes.h"

class PrintTemplateStoreTest : public PrintingDbFixture
{
protected:
    void SetUp() override
    {
        PrintingDbFixture::SetUp();
        m_store = std::make_unique<PrintTemplateStore>(*m_database, *m_writer);
    }
    // Writes past the store, so the body can be any text and a kind can get several rows. Returns
    // the id of the row.
    QString addTemplateRow(const QString& kind, const QString& body)
    {
        return upsert(m_database->printTemplates(),
                      {{QStringLiteral("kind"), kind}, {QStringLiteral("body"), body}});
    }
    // Has no filter on deletion, so soft-deleted rows count too.
    qint64 rowsOf(const QString& kind)
    {
        SqlParams params{SqlValue(kind)};
        return value(QStringLiteral("SELECT COUNT(*) FROM print_templates WHERE kind = ?"), params)
            .toInteger();
    }

    std::unique_ptr<PrintTemplateStore> m_store;
};

TEST_F(PrintTemplateStoreTest, AKindWithoutRowLoadsItsDefaultsAndSavingMakesOneRowThenUpdatesIt)
{
    EXPECT_EQ(awaitTask(m_store->loadTemplateSettings(PrintJobKind::kitchen)),
              defaultTemplateSettings(PrintJobKind::kitchen));

    ReceiptTemplateSettings settings = defaultTemplateSettings(PrintJobKind::bill);
    settings.footerLines = {QStringLiteral("Afiyet olsun")};
    settings.blocks = {TemplateTextBlock{QStringLiteral("Wi-Fi: misafir"), ReceiptAlign::center,
                                         ReceiptTextSize::large, true}};
    const QString id = awaitTask(m_store->saveTemplate(PrintJobKind::bill, settings));
    // Needs no WHERE: the load above must not have stored a row for the kitchen kind, so the bill
    // row is the only one.
    const qint64 firstUpdate = value(QStringLiteral("SELECT updated_at FROM print_templates")).toInteger();
    // Without this step both saves would carry the same time and the strict comparison below would
    // fail.
    m_clock->advance(1000);
    settings.showTaxes = false;
    EXPECT_EQ(awaitTask(m_store->saveTemplate(PrintJobKind::bill, settings)), id);

    EXPECT_EQ(rowsOf(PrintJobKind::bill), 1);
    EXPECT_GT(value(QStringLiteral("SELECT updated_at FROM print_templates")).toInteger(), firstUpdate);
    EXPECT_EQ(awaitTask(m_store->loadTemplateSettings(PrintJobKind::bill)), settings);
    // The saved body is what the template's JSON writer gives, and it is replicated.
    EXPECT_EQ(value(QStringLiteral("SELECT body FROM print_templates")).toText().toUtf8(),
              templateSettingsToJson(settings));
    // One outbox entry for each of the two saves; the loads add none.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE table_name = 'print_templates'")).toInteger(),
        2);
}

TEST_F(PrintTemplateStoreTest, TheNewestLiveRowIsTheTemplateAndTheOneASaveRewrites)
{
    ReceiptTemplateSettings older = defaultTemplateSettings(PrintJobKind::bill);
    older.headerLines = {QStringLiteral("old")};
    ReceiptTemplateSettings newer = older;
    newer.headerLines = {QStringLiteral("new")};
    const QString olderId =
        addTemplateRow(PrintJobKind::bill, QString::fromUtf8(templateSettingsToJson(older)));
    // Gives the second row a later time, so that which one is newest is not left to a tie.
    m_clock->advance(10);
    const QString newerId =
        addTemplateRow(PrintJobKind::bill, QString::fromUtf8(templateSettingsToJson(newer)));
    EXPECT_EQ(awaitTask(m_store->loadTemplateSettings(PrintJobKind::bill)).headerLines, newer.headerLines);

    m_clock->advance(10);
    EXPECT_EQ(
        awaitTask(m_store->saveTemplate(PrintJobKind::bill, defaultTemplateSettings(PrintJobKind::bill))),
        newerId);
    // The save must leave the older duplicate as it was, neither rewriting nor merging it.
    SqlParams params{SqlValue(olderId)};
    EXPECT_EQ(
        value(QStringLiteral("SELECT body FROM print_templates WHERE id = ?"), params).toText().toUtf8(),
        templateSettingsToJson(older));

    // Only deleted rows left: defaults, and the next save makes a new row.
    softDelete(m_database->printTemplates(), olderId);
    softDelete(m_database->printTemplates(), newerId);
    EXPECT_EQ(awaitTask(m_store->loadTemplateSettings(PrintJobKind::bill)),
              defaultTemplateSettings(PrintJobKind::bill));
    const QString fresh = awaitTask(m_store->saveTemplate(PrintJobKind::bill, older));
    EXPECT_NE(fresh, olderId);
    EXPECT_NE(fresh, newerId);
    // Two soft-deleted rows plus the fresh one.
    EXPECT_EQ(rowsOf(PrintJobKind::bill), 3);
}

TEST_F(PrintTemplateStoreTest, ABodyThatIsNoJsonObjectLoadsAsDefaultsAndStaysUntilTheNextSave)
{
    // The array and the quoted string are valid JSON but not objects, so a body that merely parses
    // is not enough.
    for (const char* body : {"not json", "[1,2]", "\"text\"", ""}) {
        SCOPED_TRACE(body);
        // A real delete, so the row of the previous pass can't be the one that is loaded; the
        // clock doesn't move between passes.
        awaitTask(m_database->execute(QStringLiteral("DELETE FROM print_templates")));
        const QString id = addTemplateRow(PrintJobKind::kitchen, QString::fromUtf8(body));
        EXPECT_EQ(awaitTask(m_store->loadTemplateSettings(PrintJobKind::kitchen)),
                  defaultTemplateSettings(PrintJobKind::kitchen));
        SqlParams params{SqlValue(id)};
        // Loading falls back to defaults without repairing the stored body.
        EXPECT_EQ(value(QStringLiteral("SELECT body FROM print_templates WHERE id = ?"), params).toText(),
                  QString::fromUtf8(body));
    }
    // The kind is matched exactly.
    addTemplateRow(QStringLiteral("bill"), QStringLiteral(R"({"showTaxes":false})"));
    // Had the row above matched, showTaxes would load as false; true means it was passed over for
    // the defaults.
    EXPECT_TRUE(awaitTask(m_store->loadTemplateSettings(PrintJobKind::bill)).showTaxes);
}
