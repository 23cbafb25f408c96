/*
 * Turns a choice of base data, sample data or both into rows written in one database transaction.
 * The public seeding methods differ only in the two flags they pass to seed(), which first obtains
 * the PIN hashes and packs them with the ids into a SeedPlan. runSeedTransaction() then puts a
 * SeedWriter around the transaction's connection and runs the base part before the demo part,
 * because the demo part looks up roles that the base part creates. Parent rows are written before
 * their children, since a child stores the id that its parent's upsert returned.
 */
#include "shell/setup/DatabaseSeeder.h"

#include "backoffice/DefaultRolePermissions.h"
#include "core/enums/DeviceMode.h"
#include "core/enums/EnumCodes.h"
#include "core/enums/PaymentKind.h"
#include "core/errors/StateError.h"
#include "data/AppDatabase.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/DevicesTable.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/LanguagesTable.h"
#include "data/tables/ModifierGroupsTable.h"
#include "data/tables/ModifiersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/ProductModifierGroupsTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/RolePermissionsTable.h"
#include "data/tables/RolesTable.h"
#include "data/tables/SectionsTable.h"
#include "data/tables/TranslationsTable.h"
#include "data/tables/UsersTable.h"
#include "sync/SyncWriteContext.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace {

// Held by value so that the transaction's callback can keep its own copy of the ids and hashes.
// The two flags choose the parts to write; the hashes of a part that is not chosen stay empty.
struct SeedPlan
{
    QString deviceId;
    QString branchId;
    SeedPinHashes hashes;
    bool base = false;
    bool demo = false;
};

// One staff row as constants. The role is known only by its system key here, because the row id
// exists only once the role has been written.
struct SeedUser
{
    int sortOrder;
    const char* name;
    const char* systemKey;
    const char* avatarColor;
    // Names a field of SeedPinHashes instead of holding a hash, so the table can exist before any
    // PIN is hashed. user() resolves it: &SeedPinHashes::cashier yields hashes.cashier.
    QString SeedPinHashes::*pinHash;
};

// The manager belongs to the base part and the other three to the demo part, the same split by
// which hashSeedPins() hashes the PINs. The sort orders run from 0 to 3 across both, so staff
// seeded in two steps still line up.
const SeedUser seedManager{0, "Yönetici", "manager", "#197FE6", &SeedPinHashes::manager};
const SeedUser demoUsers[] = {
    {1, "Ayşe Kasiyer", "cashier", "#7367F0", &SeedPinHashes::cashier},
    {2, "Mehmet Garson", "waiter", "#16A34A", &SeedPinHashes::firstWaiter},
    {3, "Zeynep Garson", "waiter", "#EA580C", &SeedPinHashes::secondWaiter},
};

// The literals contain Turkish letters and are decoded as UTF-8. A null pointer becomes a null
// QString.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Seed rows are written in one transaction on the database worker.
class SeedWriter
{
public:
    // Keeps references only, so it must not outlive the transaction callback that supplied the
    // connection.
    SeedWriter(Connection& connection, SyncWriteContext& writer, const AppDatabase& database)
        : m_connection(connection)
        , m_writer(writer)
        , m_database(database)
    {
    }

    // The one way seed rows reach the database. The branch and the device pass a fixed id; the
    // other rows pass none and use the returned id wherever a child or a translation has to point
    // at them.
    template <typename Companion>
    QString upsert(const TableDefinition& table,
                   const Companion& changes,
                   std::optional<QString> id = std::nullopt)
    {
        return m_writer.recordUpsert(m_connection, table, changes, std::move(id));
    }

    // Every translatable seed row is followed at once by its English name.
    void englishName(const char* entityType, const QString& entityId, const char* english)
    {
        // The Turkish text already sits in the row's own name, so only English needs a translation
        // row. Type and id are stored together because the one table serves payment methods,
        // modifier groups, modifiers, categories and products.
        TranslationsCompanion translation;
        translation.entityType = text(entityType);
        translation.entityId = entityId;
        translation.locale = QStringLiteral("en");
        translation.value = text(english);
        upsert(m_database.translations(), translation);
    }

    // The caller resolves the role id first. The hash picked here is filled because a part is
    // written under the same flag that had its PINs hashed.
    void user(const SeedUser& seed, const QString& roleId, const SeedPinHashes& hashes)
    {
        UsersCompanion user;
        user.name = text(seed.name);
        user.roleId = roleId;
        user.pinHash = hashes.*seed.pinHash;
        user.avatarColor = std::optional<QString>(text(seed.avatarColor));
        user.sortOrder = qint64(seed.sortOrder);
        upsert(m_database.users(), user);
    }

    Connection& connection() { return m_connection; }
    const AppDatabase& database() const { return m_database; }

private:
    Connection& m_connection;
    SyncWriteContext& m_writer;
    const AppDatabase& m_database;
};

// Writes the branch, the device, the languages, the roles with their grants, the manager and the
// payment methods. The manager has to follow the roles, because its row needs the id of one of
// them.
void writeBasePart(SeedWriter& out, const SeedPlan& plan)
{
    const AppDatabase& db = out.database();

    BranchesCompanion branch;
    branch.name = QStringLiteral("Merkez Şube");
    branch.defaultLanguage = QStringLiteral("tr");
    // The id is given instead of being taken from the result: the writer already carries this
    // branch id, as the constructor asserts, and the row must match it. The device row below
    // follows the same rule.
    out.upsert(db.branches(), branch, plan.branchId);

    // The same row on every device whatever its later role; pairing wipes it on the others.
    DevicesCompanion device;
    device.name = QStringLiteral("Ana Kasa");
    device.mode = enumCode(DeviceMode::hub);
    device.devicePrefix = QStringLiteral("K1");
    out.upsert(db.devices(), device, plan.deviceId);

    struct SeedLanguage
    {
        const char* code;
        const char* name;
        bool isDefault;
    };
    // Exactly one entry carries the default flag, and it is the language named in the branch's
    // defaultLanguage above; change the two together.
    for (const SeedLanguage& seed :
         {SeedLanguage{"tr", "Türkçe", true}, SeedLanguage{"en", "English", false}}) {
        LanguagesCompanion language;
        language.code = text(seed.code);
        language.name = text(seed.name);
        language.isRtl = false;
        language.isActive = true;
        language.isDefault = seed.isDefault;
        out.upsert(db.languages(), language);
    }

    // A role added to defaultRolePermissions() needs a name here too: value() returns a null
    // pointer for an unknown key, which text() turns into a null string without an error.
    const QHash<QString, const char*> roleNames{
        {QStringLiteral("manager"), "Yönetici"},
        {QStringLiteral("cashier"), "Kasiyer"},
        {QStringLiteral("waiter"), "Garson"},
    };
    // Maps a system key to the id of the new row, so that the manager finds its role without
    // reading the table back.
    QHash<QString, QString> roleIds;
    // The grants are written in the same pass as their role, while its id is at hand. Which
    // permissions a role gets is decided in defaultRolePermissions(), so a change there needs none
    // here.
    for (const DefaultRolePermissions& defaults : defaultRolePermissions()) {
        RolesCompanion role;
        role.name = text(roleNames.value(defaults.systemKey));
        role.systemKey = std::optional<QString>(defaults.systemKey);
        const QString roleId = out.upsert(db.roles(), role);
        roleIds.insert(defaults.systemKey, roleId);
        for (Permission permission : defaults.permissions) {
            RolePermissionsCompanion grant;
            grant.roleId = roleId;
            grant.permission = permissionKey(permission);
            out.upsert(db.rolePermissions(), grant);
        }
    }

    out.user(seedManager, roleIds.value(text(seedManager.systemKey)), plan.hashes);

    struct SeedPaymentMethod
    {
        const char* name;
        const char* english;
        PaymentKind kind;
        const char* subType;
    };
    const SeedPaymentMethod methods[] = {
        {"Nakit", "Cash", PaymentKind::cash, nullptr},
        {"Kredi Kartı", "Credit Card", PaymentKind::card, nullptr},
        {"Yemek Kartı", "Meal Card", PaymentKind::mealCard, "Multinet"},
        {"Cari Hesap", "On Account", PaymentKind::account, nullptr},
        {"Platform Ödemesi", "Platform Payment", PaymentKind::online, nullptr},
    };
    // The order follows the array, from 0 for "Nakit" to 4 for "Platform Ödemesi", so rearranging
    // the entries changes the stored order.
    qint64 sortOrder = 0;
    for (const SeedPaymentMethod& seed : methods) {
        PaymentMethodsCompanion method;
        method.name = text(seed.name);
        method.kind = enumCode(seed.kind);
        // Without a subtype the field is left unset instead of receiving an empty text; only the
        // meal card has one.
        if (seed.subType)
            method.subType = std::optional<QString>(text(seed.subType));
        method.sortOrder = sortOrder++;
        // The inner upsert runs first, as the id it returns is what the translation row points at.
        out.englishName("payment_method", out.upsert(db.paymentMethods(), method), seed.english);
    }
}

// Reads the roles from the database instead of taking them from writeBasePart(), so it works alike
// straight after the base part and alone in a branch that was seeded earlier.
void writeDemoPart(SeedWriter& out, const SeedPlan& plan)
{
    const AppDatabase& db = out.database();

    QHash<QString, QString> roleIds;
    // Selecting through the transaction's own connection makes roles visible that were written
    // moments ago and are not yet committed. The filter on system_key is also what makes
    // dereferencing the optional below valid.
    for (const Role& role :
         out.connection().select(db.roles(), u"WHERE deleted_at IS NULL AND system_key IS NOT NULL"))
        roleIds.insert(*role.systemKey, role.id);
    for (const SeedUser& seed : demoUsers) {
        const auto roleId = roleIds.constFind(text(seed.systemKey));
        // constFind() tells a missing role apart from an empty id, which value() could not. The
        // exception leaves the transaction callback, so a base part written just before is given
        // up as well.
        if (roleId == roleIds.cend())
            throw StateError(QStringLiteral("Örnek veri için rol yok: ") + text(seed.systemKey));
        out.user(seed, roleId.value(), plan.hashes);
    }

    // `tables` is how many tables the section gets and `capacity` the size of an ordinary one. The
    // three sections make 12 + 8 + 6 = 26 tables.
    struct SeedSection
    {
        const char* name;
        const char* prefix;
        int tables;
        int capacity;
    };
    const SeedSection sections[] = {{"Salon", "M-", 12, 4}, {"Bahçe", "B-", 8, 4}, {"Teras", "T-", 6, 2}};
    qint64 sectionOrder = 0;
    for (const SeedSection& seed : sections) {
        SectionsCompanion section;
        section.name = text(seed.name);
        section.sortOrder = sectionOrder++;
        const QString sectionId = out.upsert(db.sections(), section);
        for (int number = 1; number <= seed.tables; ++number) {
            DiningTablesCompanion table;
            table.sectionId = sectionId;
            // Pads the number to two digits, giving "M-01" to "M-12", so that the names also sort
            // correctly as text.
            table.name = text(seed.prefix) + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
            table.sortOrder = qint64(number);
            // Every fifth table is two larger: in "Salon" tables 5 and 10 get 4 + 2 = 6, in
            // "Teras" table 5 gets 2 + 2 = 4.
            table.capacity = qint64(number % 5 == 0 ? seed.capacity + 2 : seed.capacity);
            out.upsert(db.diningTables(), table);
        }
    }

    struct SeedOption
    {
        const char* name;
        const char* english;
        qint64 priceDelta;
    };
    // `key` is never stored. Products name their groups by it, and groupIds translates it into the
    // id of the row.
    struct SeedGroup
    {
        const char* key;
        const char* name;
        const char* english;
        const char* type;
        qint64 minSelect;
        qint64 maxSelect;
        // The size is fixed, and the loop below writes all three entries, so each group has to
        // list exactly three options.
        SeedOption options[3];
    };
    const SeedGroup groups[] = {
        {"doneness",
         "Pişme Derecesi",
         "Doneness",
         "CHOICE",
         1,
         1,
         {{"Az pişmiş", "Rare", 0}, {"Orta", "Medium", 0}, {"İyi pişmiş", "Well done", 0}}},
        {"extras",
         "Ekstralar",
         "Extras",
         "ADD",
         0,
         3,
         {{"Ekstra peynir", "Extra cheese", 1500},
          {"Ekstra sos", "Extra sauce", 1000},
          {"Közlenmiş biber", "Roasted pepper", 1200}}},
        {"remove",
         "Çıkarılacaklar",
         "Remove",
         "REMOVE",
         0,
         0,
         {{"Soğan", "Onion", 0}, {"Acı", "Spicy", 0}, {"Domates", "Tomato", 0}}},
    };
    // Filled while the groups are written and read when products are linked to them, so the groups
    // must come before the menu.
    QHash<QString, QString> groupIds;
    qint64 groupOrder = 0;
    for (const SeedGroup& seed : groups) {
        ModifierGroupsCompanion group;
        group.name = text(seed.name);
        group.type = text(seed.type);
        group.minSelect = seed.minSelect;
        group.maxSelect = seed.maxSelect;
        group.sortOrder = groupOrder++;
        const QString groupId = out.upsert(db.modifierGroups(), group);
        out.englishName("modifier_group", groupId, seed.english);
        groupIds.insert(text(seed.key), groupId);
        // Restarts at 0 for each group, so a modifier's order counts only among the options of its
        // own group.
        qint64 optionOrder = 0;
        for (const SeedOption& option : seed.options) {
            ModifiersCompanion modifier;
            modifier.groupId = groupId;
            modifier.name = text(option.name);
            modifier.priceDelta = option.priceDelta;
            modifier.sortOrder = optionOrder++;
            out.englishName("modifier", out.upsert(db.modifiers(), modifier), option.english);
        }
    }

    // Both routes are written ahead of the menu because each category stores one of their ids as
    // its default.
    PrintRoutesCompanion kitchen;
    kitchen.name = QStringLiteral("Mutfak");
    const QString kitchenRouteId = out.upsert(db.printRoutes(), kitchen);
    PrintRoutesCompanion bar;
    bar.name = QStringLiteral("Bar");
    const QString barRouteId = out.upsert(db.printRoutes(), bar);

    // `price` is the whole price of the portion, unlike the priceDelta of an option. In the menu
    // below the first portion repeats the product's basePrice, as with "Baklava": 24000 and 24000.
    struct SeedPortion
    {
        const char* name;
        qint64 price;
    };
    // Either list may be empty, which simply writes no child rows for the product.
    struct SeedProduct
    {
        const char* name;
        const char* english;
        qint64 basePrice;
        QList<SeedPortion> portions;
        QList<const char*> groupKeys;
    };
    struct SeedCategory
    {
        const char* name;
        const char* english;
        const char* color;
        const char* icon;
        qint64 kdvRateBp;
        QList<SeedProduct> products;
    };
    // "Adana Kebap" and "Urfa Kebap" share this list, so an edit here changes both.
    const QList<SeedPortion> kebabPortions{{"1 Porsiyon", 38000}, {"1,5 Porsiyon", 54000}};
    const QList<SeedCategory> menu{
        {"Çorbalar",
         "Soups",
         "#F59E0B",
         "soup",
         1000,
         {{"Mercimek Çorbası", "Lentil Soup", 9500, {}, {}},
          {"Ezogelin Çorbası", "Ezogelin Soup", 9500, {}, {}},
          {"İşkembe Çorbası", "Tripe Soup", 14000, {}, {"remove"}}}},
        {"Izgaralar",
         "Grills",
         "#DC2626",
         "grill",
         1000,
         {{"Adana Kebap", "Adana Kebab", 38000, kebabPortions, {"extras", "remove"}},
          {"Urfa Kebap", "Urfa Kebab", 38000, kebabPortions, {"extras", "remove"}},
          {"Köfte", "Meatballs", 32000, {}, {"extras", "remove"}},
          {"Antrikot", "Ribeye Steak", 69000, {}, {"doneness", "extras"}},
          {"Tavuk Şiş", "Chicken Shish", 30000, {}, {"extras", "remove"}}}},
        {"Pide & Lahmacun",
         "Pide & Lahmacun",
         "#EA580C",
         "pizza",
         1000,
         {{"Lahmacun", "Lahmacun", 11000, {}, {"remove"}},
          {"Kaşarlı Pide", "Cheese Pide", 24000, {}, {"extras"}},
          {"Kıymalı Pide", "Minced Meat Pide", 26000, {}, {"extras", "remove"}}}},
        {"Salatalar",
         "Salads",
         "#16A34A",
         "salad",
         1000,
         {{"Çoban Salata", "Shepherd Salad", 12000, {}, {"remove"}},
          {"Sezar Salata", "Caesar Salad", 22000, {}, {"extras"}}}},
        {"Tatlılar",
         "Desserts",
         "#DB2777",
         "dessert",
         1000,
         {{"Künefe", "Kunefe", 21000, {}, {}},
          {"Baklava", "Baklava", 24000, {{"4 Dilim", 24000}, {"8 Dilim", 45000}}, {}},
          {"Sütlaç", "Rice Pudding", 13000, {}, {}}}},
        {"Soğuk İçecekler",
         "Cold Drinks",
         "#0EA5E9",
         "drink",
         2000,
         {{"Ayran", "Ayran", 4500, {}, {}},
          {"Kola", "Cola", 7000, {}, {}},
          {"Şalgam", "Turnip Juice", 5000, {}, {}},
          {"Su", "Water", 2500, {}, {}}}},
        {"Sıcak İçecekler",
         "Hot Drinks",
         "#92400E",
         "coffee",
         2000,
         {{"Çay", "Tea", 3000, {{"Küçük", 3000}, {"Büyük", 4500}}, {}},
          {"Türk Kahvesi", "Turkish Coffee", 8000, {}, {}}}},
    };
    qint64 categoryOrder = 0;
    for (const SeedCategory& seed : menu) {
        CategoriesCompanion category;
        category.name = text(seed.name);
        category.color = std::optional<QString>(text(seed.color));
        category.icon = std::optional<QString>(text(seed.icon));
        category.kdvRateBp = seed.kdvRateBp;
        // The route is derived from the English name: "Cold Drinks" and "Hot Drinks" go to the
        // bar, the other five categories to the kitchen. The match is case-sensitive, so rewording
        // an English name can move its category to the other route.
        const bool drinks = text(seed.english).contains(QLatin1String("Drinks"));
        category.defaultPrintRouteId = std::optional<QString>(drinks ? barRouteId : kitchenRouteId);
        category.sortOrder = categoryOrder++;
        const QString categoryId = out.upsert(db.categories(), category);
        out.englishName("category", categoryId, seed.english);

        // Restarts in each category: "Köfte" gets 2 as the third product of "Izgaralar". The
        // portions and group links below restart in the same way for each product.
        qint64 productOrder = 0;
        for (const SeedProduct& item : seed.products) {
            ProductsCompanion product;
            product.categoryId = categoryId;
            product.name = text(item.name);
            product.basePrice = item.basePrice;
            product.sortOrder = productOrder++;
            const QString productId = out.upsert(db.products(), product);
            out.englishName("product", productId, item.english);
            qint64 portionOrder = 0;
            // Portions get no English name, unlike the products they belong to.
            for (const SeedPortion& seedPortion : item.portions) {
                ProductPortionsCompanion portion;
                portion.productId = productId;
                portion.name = text(seedPortion.name);
                portion.price = seedPortion.price;
                portion.sortOrder = portionOrder++;
                out.upsert(db.productPortions(), portion);
            }
            qint64 linkOrder = 0;
            for (const char* key : item.groupKeys) {
                ProductModifierGroupsCompanion link;
                link.productId = productId;
                // The keys in the menu must match a `key` of the groups above, since value()
                // answers an unknown one with an empty id instead of failing. "Antrikot" with
                // {"doneness", "extras"} gets two links, ordered 0 and 1.
                link.groupId = groupIds.value(text(key));
                link.sortOrder = linkOrder++;
                out.upsert(db.productModifierGroups(), link);
            }
        }
    }

    // The two samples cover both customer types and fill different optional fields: the person has
    // a credit limit, the company a tax office and tax number.
    CustomersCompanion person;
    person.type = QStringLiteral("PERSON");
    person.name = QStringLiteral("Ahmet Yılmaz");
    person.phone = std::optional<QString>(QStringLiteral("0532 000 00 01"));
    person.creditLimit = std::optional<qint64>(150000);
    out.upsert(db.customers(), person);

    CustomersCompanion company;
    company.type = QStringLiteral("COMPANY");
    company.name = QStringLiteral("Örnek Yazılım Ltd.");
    company.phone = std::optional<QString>(QStringLiteral("0212 000 00 02"));
    company.taxOffice = std::optional<QString>(QStringLiteral("Kadıköy"));
    company.taxNo = std::optional<QString>(QStringLiteral("1234567890"));
    out.upsert(db.customers(), company);
}

// A plain function, so the worker lambda is not built inside a coroutine body.
QCoro::Task<void> runSeedTransaction(AppDatabase& database, SyncWriteContext& writer, const SeedPlan& plan)
{
    // The plan is captured by value, but the database and the writer by reference, so both must
    // live until the returned task has finished.
    return database.transaction([&database, &writer, plan](Connection& connection) {
        SeedWriter out(connection, writer, database);
        if (plan.base)
            writeBasePart(out, plan);
        if (plan.demo)
            writeDemoPart(out, plan);
    });
}

} // namespace

DatabaseSeeder::DatabaseSeeder(AppDatabase& database,
                               SyncWriteContext& writer,
                               QString deviceId,
                               QString branchId,
                               SeedPins seedPins,
                               PinHasher pinHasher)
    : m_database(database)
    , m_writer(writer)
    , m_deviceId(std::move(deviceId))
    , m_branchId(std::move(branchId))
    , m_seedPins(std::move(seedPins))
    , m_pinHasher(pinHasher)
{
    // Compares the members, because the parameters have been moved from by now. Q_ASSERT checks
    // nothing in a build with QT_NO_DEBUG, so callers must keep to the rule themselves.
    Q_ASSERT(m_deviceId == m_writer.deviceId());
    Q_ASSERT(m_branchId == m_writer.branchId());
}

void DatabaseSeeder::takeEarlyHashing(EarlySeedPinHashing early)
{
    // Copied before the next line moves `early` away. The plain PINs are kept beside the hashes so
    // that a seeding of other parts can still hash them itself.
    m_seedPins = early.pins;
    m_earlyHashing = std::move(early);
}

QCoro::Task<void> DatabaseSeeder::seedBaseData() { return seed(true, false); }

QCoro::Task<void> DatabaseSeeder::seedAllData() { return seed(true, true); }

QCoro::Task<void> DatabaseSeeder::seedDemoData() { return seed(false, true); }

// Maintained by hand alongside writeBasePart(): a table which that function no longer fills must
// leave this list, since the list promises rows in each. The pointers refer to objects the
// accessors return by reference, so the caller owns nothing.
QList<const TableDefinition*> DatabaseSeeder::baseTables(const AppDatabase& database)
{
    return {&database.devices(),         &database.languages(), &database.roles(),
            &database.rolePermissions(), &database.users(),     &database.paymentMethods()};
}

// Works in two phases: the hashes are awaited while no transaction is open, then the rows are
// written with them.
QCoro::Task<void> DatabaseSeeder::seed(bool base, bool demo)
{
    // Everything the seeding needs is taken before the first suspension, so nothing of the
    // seeder itself is read after it.
    AppDatabase& database = m_database;
    SyncWriteContext& writer = m_writer;
    QFuture<SeedPinHashes> hashing;
    // An early hashing fits only when both flags agree. One made for (true, false) serves
    // seedBaseData(), while seedAllData() asks for (true, true) and hashes all four PINs anew.
    if (m_earlyHashing && m_earlyHashing->base == base && m_earlyHashing->demo == demo)
        hashing = m_earlyHashing->hashes;
    else
        hashing = hashSeedPins(m_pinHasher, m_seedPins, base, demo);
    // Dropped whether it was used or not, so it serves one seeding at most. `hashing` shares the
    // future's state and is not affected.
    m_earlyHashing.reset();
    SeedPlan plan;
    plan.deviceId = m_deviceId;
    plan.branchId = m_branchId;
    plan.base = base;
    plan.demo = demo;
    // Filled last because this is the first suspension; the ids above were copied while the
    // members could still be read.
    plan.hashes = co_await hashing;
    QCoro::Task<void> seeding = runSeedTransaction(database, writer, plan);
    co_await std::move(seeding);
}
