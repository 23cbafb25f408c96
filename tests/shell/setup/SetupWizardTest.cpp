/*
 * Exercises the setup wizard's logic without a user interface. Step 0 is the language, step 1 the
 * device role and step 2 depends on that role; each advance moves one step on, and for a main
 * register the third one loads the chosen data and marks the setup as completed. FirstStart
 * prepares what the wizard finds at that point: preferences, a database with the base data and a
 * file of seed PINs. The tests then check the stored choices, the rows written and what remains
 * after a failed finish.
 */
#include "shell/setup/SetupWizard.h"

#include "core/config/Preferences.h"
#include "core/time/UuidV7Generator.h"
#include "data/AppDatabase.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ProductsTable.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/setup/DatabaseSeeder.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A main register's first start: the base data written, the wizard not yet finished.
struct FirstStart
{
    // Uses EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor
    // does not allow.
    FirstStart()
    {
        QFile pins(QDir(dir.path()).filePath(QStringLiteral("seed-pins.json")));
        EXPECT_TRUE(pins.open(QIODevice::WriteOnly));
        pins.write(R"({"manager":"5860","cashier":"9517","firstWaiter":"7485","secondWaiter":"4629"})");
        // Has to be closed here: SeedPins::load reads the same file a few lines further down, and
        // the content might still be in the buffer.
        pins.close();
        // The writer and the seeder are needed only for the base data. awaitTask returns once the
        // seeding is done, so they may go out of scope at the end of the constructor.
        SyncWriteContext writer(*database, identity, OutboxTarget::cloud);
        DatabaseSeeder seeder(*database, writer, identity.deviceId, identity.branchId,
                              SeedPins::load(dir.path()), PinHasher(1000));
        awaitTask(seeder.seedBaseData());
    }

    // The wizard gets the folder and not the PINs. It can be made while the PIN file is missing,
    // and the lack shows only when the sample data is loaded. The references it receives point
    // into this object, which must therefore outlive it.
    std::unique_ptr<SetupWizard> makeWizard()
    {
        return std::make_unique<SetupWizard>(device, *database, identity, dir.path(), PinHasher(1000));
    }
    qint64 count(const QString& sql) { return awaitTask(database->queryValue(sql)).toInteger(); }

    // Later members are built from earlier ones: the preferences and the database from the folder,
    // the device settings from the preferences. Keep this order.
    QTemporaryDir dir;
    std::shared_ptr<Preferences> prefs = std::make_shared<Preferences>(Preferences::filePathIn(dir.path()));
    DeviceSettingsNotifier device{prefs};
    std::unique_ptr<AppDatabase> database = std::make_unique<AppDatabase>(dir.path());
    DeviceIdentity identity{newId(), newId()};
};

class SetupWizardTest : public ::testing::Test
{
protected:
    std::unique_ptr<SetupWizard> makeWizard() { return m_start.makeWizard(); }
    qint64 count(const QString& sql) { return m_start.count(sql); }

    FirstStart m_start;
    // These are references into m_start and have to stay declared after it.
    std::shared_ptr<Preferences>& m_prefs = m_start.prefs;
    DeviceSettingsNotifier& m_device = m_start.device;
    const AppLocalizations m_english{AppLanguage::en};
};

} // namespace

TEST_F(SetupWizardTest, StoresEachChoiceWhenTappedAndLetsTheRoleDecideTheLastStep)
{
    auto wizard = makeWizard();
    EXPECT_EQ(wizard->step(), 0);
    // The first step needs no tap, as the language on display counts as the choice.
    EXPECT_TRUE(wizard->canAdvance());
    // "Next" without a tap stores the language the interface shows.
    awaitTask(wizard->advance(AppLanguage::en));
    EXPECT_EQ(m_prefs->stringValue(QStringLiteral("device.language")), QStringLiteral("en"));
    EXPECT_EQ(wizard->step(), 1);

    // No role, no way on.
    EXPECT_FALSE(wizard->canAdvance());
    // Advancing without a role is not an error; the call completes and the step stays at 1.
    awaitTask(wizard->advance(AppLanguage::en));
    EXPECT_EQ(wizard->step(), 1);

    wizard->chooseRole(DeviceMode::waiter);
    // Checked before the next advance, as the tap itself stores the role.
    EXPECT_EQ(m_prefs->stringValue(QStringLiteral("device.mode")), QStringLiteral("WAITER"));
    awaitTask(wizard->advance(AppLanguage::en));
    EXPECT_EQ(wizard->stepTitles(m_english).at(2), QStringLiteral("Connect to Hub"));
    EXPECT_FALSE(wizard->hasPrimaryAction()); // only a pairing finishes a waiter device

    // Goes from step 2 back to step 1 to show that a new role replaces the old one and changes the
    // last step with it.
    wizard->back();
    wizard->chooseRole(DeviceMode::hub);
    awaitTask(wizard->advance(AppLanguage::en));
    EXPECT_EQ(wizard->stepTitles(m_english),
              (QStringList{QStringLiteral("Language"), QStringLiteral("Device Role"),
                           QStringLiteral("Starting data")}));
    EXPECT_TRUE(wizard->hasPrimaryAction());
    EXPECT_FALSE(wizard->canAdvance()); // "Start" waits for a starting-data card
    // False is an answer too: "start empty" opens the way on just as the sample data would, so no
    // choice and a "no" must be kept apart.
    wizard->chooseDemoData(false);
    EXPECT_TRUE(wizard->canAdvance());
    // Choosing a card does not finish the setup; that takes one more advance.
    EXPECT_FALSE(m_device.settings().setupCompleted);
}

TEST(SetupWizardDemoTest, LoadsTheSampleRestaurantOnlyIntoADatabaseThatNeverHeldAProduct)
{
    struct Case
    {
        const char* name;
        bool loadDemo;
        bool deletedProductStored;
        qint64 products;
        qint64 users;
        qint64 previewPrinters; // the sample's kitchen routes and bills print on screen
    };
    // With the sample there are 22 products and 4 users, the base manager plus three. Over a
    // deleted product the wish for the sample is passed over: the 1 product is the deleted row
    // itself, and the 1 user is the manager.
    for (const Case& c : {Case{"demo on an empty menu", true, false, 22, 4, 1},
                          Case{"demo over a deleted product", true, true, 1, 1, 0},
                          Case{"start empty", false, false, 0, 1, 0}}) {
        SCOPED_TRACE(c.name);
        // A new folder, database and identity for each case, so no rows carry over.
        FirstStart start;
        if (c.deletedProductStored) {
            SyncWriteContext writer(*start.database, start.identity, OutboxTarget::cloud);
            ValueMap category;
            category.append(QStringLiteral("name"), QStringLiteral("Eski"));
            // The category comes first because the product refers to it by id.
            const QString categoryId = awaitTask(writer.recordUpsert(start.database->categories(), category));
            ValueMap product;
            product.append(QStringLiteral("name"), QStringLiteral("Eski ürün"));
            product.append(QStringLiteral("category_id"), categoryId);
            product.append(QStringLiteral("base_price"), qint64(100));
            const QString productId = awaitTask(writer.recordUpsert(start.database->products(), product));
            // A soft delete keeps the row, and the count below has no filter, so it still finds 1
            // product. A wizard that looked only at undeleted products would take this menu for an
            // empty one and load the sample.
            awaitTask(writer.softDeleteRow(start.database->products(), productId));
        }
        auto wizard = start.makeWizard();
        // The role is stored while the wizard is still on step 0. The first advance then leads to
        // step 1, the second passes the role step because a role is set, and the third finishes.
        wizard->chooseRole(DeviceMode::hub);
        awaitTask(wizard->advance(AppLanguage::tr));
        awaitTask(wizard->advance(AppLanguage::tr));
        wizard->chooseDemoData(c.loadDemo);
        awaitTask(wizard->advance(AppLanguage::tr));
        EXPECT_TRUE(start.device.settings().setupCompleted);
        EXPECT_FALSE(wizard->isFinishing());
        EXPECT_EQ(start.count(QStringLiteral("SELECT COUNT(*) FROM products")), c.products);
        EXPECT_EQ(start.count(QStringLiteral("SELECT COUNT(*) FROM users")), c.users);
        EXPECT_EQ(start.count(QStringLiteral("SELECT COUNT(*) FROM printers WHERE connection = 'PREVIEW'")),
                  c.previewPrinters);
        // The sample has two print routes, kitchen and bar, and both point at the one preview
        // printer: 1 * 2 = 2. Without the sample there are none, 0 * 2 = 0.
        EXPECT_EQ(
            start.count(QStringLiteral("SELECT COUNT(*) FROM print_routes WHERE printer_id IS NOT NULL")),
            c.previewPrinters * 2);
        EXPECT_EQ(start.count(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = "
                                             "'print.receipt_printer_id' AND value IS NOT NULL")),
                  c.previewPrinters);
    }
}

TEST_F(SetupWizardTest, AFailedSeedLeavesTheWizardOnItsLastStepUnfinished)
{
    // Without the seed PINs the sample staff cannot be written, so nothing of the sample is.
    ASSERT_TRUE(QFile::remove(QDir(m_start.dir.path()).filePath(QStringLiteral("seed-pins.json"))));
    // The base data is already in the database, as FirstStart loaded the PINs before the file was
    // removed. What fails below is therefore the sample alone.
    auto wizard = makeWizard();
    wizard->chooseRole(DeviceMode::hub);
    awaitTask(wizard->advance(AppLanguage::tr));
    awaitTask(wizard->advance(AppLanguage::tr));
    wizard->chooseDemoData(true);
    // The seeding error comes out of the advance task itself, so the caller can show it.
    EXPECT_ANY_THROW(awaitTask(wizard->advance(AppLanguage::tr)));
    // After the failure the wizard is still on its last step with the choice kept and the busy
    // state cleared, so "Start" can be pressed again. The setup stays unfinished, and no product
    // of the sample remains.
    EXPECT_EQ(wizard->step(), 2);
    EXPECT_FALSE(wizard->isFinishing());
    EXPECT_TRUE(wizard->canAdvance());
    EXPECT_FALSE(m_device.settings().setupCompleted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
}
