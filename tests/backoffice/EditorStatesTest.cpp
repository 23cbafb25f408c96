// The editors' states without their widgets: defaults, the single price and portions, limits,
// and what a save sends.
#include "backoffice/CategoryEditorState.h"
#include "backoffice/CurrencySettings.h"
#include "backoffice/ModifierGroupEditorState.h"
#include "backoffice/ModifierGroupType.h"
#include "backoffice/ProductEditorState.h"
#include "backoffice/StaffEditorState.h"

#include <gtest/gtest.h>

namespace {

// Builds a category whose name equals its id. The VAT rate defaults to 1000, so a test passes one
// just where the difference matters.
MenuCategory category(const QString& id, qint64 vat = 1000)
{
    MenuCategory row;
    row.id = id;
    row.name = id;
    row.kdvRateBp = vat;
    return row;
}

} // namespace

TEST(ProductEditorStateTest, TheFirstPortionStartsAtTheSinglePriceWhichComesBackWhenPortionsGo)
{
    // No stored product, two categories, and c2 as the preselected one. Their rates differ, 1000
    // and 2000, so the checks show that c2 was taken and not simply the first of the list.
    ProductEditorState state(std::nullopt,
                             {category(QStringLiteral("c1")), category(QStringLiteral("c2"), 2000)}, {},
                             QStringLiteral("c2"));
    EXPECT_EQ(state.categoryId(), QStringLiteral("c2"));
    EXPECT_EQ(state.currentCategory().kdvRateBp, 2000);
    // The blanks around the name are deliberate: changes() has to send it trimmed.
    state.names().setDefaultText(QStringLiteral(" Lahmacun "));
    state.setSinglePrice(Money(9000));

    // addPortion() returns a key, not an index. The key is what the setters, the checks and
    // removePortion() take.
    const int first = state.addPortion();
    const int second = state.addPortion();
    // One or more portions hide the single price, but its value of 9000 is kept inside the state.
    EXPECT_FALSE(state.showsSinglePrice());
    EXPECT_EQ(state.portions()[0].price, Money(9000));
    // Just the first portion inherits the single price; a later one starts at zero.
    EXPECT_EQ(state.portions()[1].price, Money::zero);
    // Errors are filed under the portion's key, so each message can be placed at its own row.
    EXPECT_EQ(state.checks().portionNames.value(first).code,
              QStringLiteral("REQUIRED")); // names are required
    state.setPortionName(first, QStringLiteral(" Tek "));
    state.setPortionName(second, QStringLiteral("Duble"));
    state.setPortionPrice(second, Money(15000));
    // The first portion is priced last, so the base price checked below cannot simply be the
    // latest price entered.
    state.setPortionPrice(first, Money(9500));
    EXPECT_TRUE(state.checks().passed());
    ProductsCompanion changes = state.changes();
    // With portions present the base price comes from them. Here it is 9500, the price of the
    // first and also the lower of the two, and not the held single price of 9000.
    EXPECT_EQ(changes.basePrice.value(), 9500);
    EXPECT_EQ(changes.name.value(), QStringLiteral("Lahmacun"));
    // The outer value() is the field being sent and the inner optional is its content, so this is
    // an explicit null and not a field left out. The barcode works the same way.
    EXPECT_FALSE(changes.kdvRateBp.value().has_value()); // the category's rate applies
    EXPECT_FALSE(changes.barcode.value().has_value());
    EXPECT_EQ(state.portionEntries().first().name, QStringLiteral("Tek"));

    // Both portions must go before the single price shows again.
    state.removePortion(first);
    state.removePortion(second);
    EXPECT_TRUE(state.showsSinglePrice());
    // The single price is 9000 as typed at the start; setting the first portion to 9500 did not
    // overwrite it.
    EXPECT_EQ(state.changes().basePrice.value(), 9000);

    // A category deleted elsewhere: the VAT entry follows the first of the list.
    state.setCategoryId(QStringLiteral("gone"));
    EXPECT_EQ(state.currentCategory().id, QStringLiteral("c1"));
}

TEST(ProductEditorStateTest, AReselectedGroupMovesLastAndAStoredProductFillsTheForm)
{
    Product stored;
    stored.id = QStringLiteral("p1");
    stored.name = QStringLiteral("Kola");
    stored.categoryId = QStringLiteral("c1");
    stored.basePrice = 4000;
    stored.barcode = QStringLiteral("869");
    stored.kdvRateBp = 2000;
    stored.isActive = false;
    // The preselected category is left out because the stored product brings its own. The last
    // list holds the ids of its modifier groups in their stored order.
    ProductEditorState state(stored, {category(QStringLiteral("c1"))}, {}, std::nullopt,
                             {{QStringLiteral("en"), QStringLiteral("Coke")}}, {},
                             {QStringLiteral("g1"), QStringLiteral("g2")});
    EXPECT_EQ(state.barcode(), QStringLiteral("869"));
    EXPECT_EQ(state.vatRateBp(), 2000);
    EXPECT_FALSE(state.isActive());
    EXPECT_EQ(state.names().textOf(QStringLiteral("en")), QStringLiteral("Coke"));

    // Deselecting g1 leaves g2 alone, and selecting it again appends it, so the order becomes g2,
    // g1. Selection order is kept, not the earlier position.
    state.setGroupSelected(QStringLiteral("g1"), false);
    state.setGroupSelected(QStringLiteral("g1"), true);
    EXPECT_EQ(state.selectedGroupIds(), (QStringList{QStringLiteral("g2"), QStringLiteral("g1")}));
    // The search text is the name and the barcode joined by one blank.
    EXPECT_EQ(productSearchText(stored), QStringLiteral("Kola 869"));
}

TEST(ModifierGroupEditorStateTest, ChoiceSavesOneAndOneWhateverTheHiddenLimitsHold)
{
    // A new group starts as ADD with a minimum of 0 and one blank option row.
    ModifierGroupEditorState state(std::nullopt);
    EXPECT_EQ(state.type(), QStringLiteral("ADD"));
    EXPECT_EQ(state.minimumText(), QStringLiteral("0"));
    EXPECT_EQ(state.options().size(), 1);
    EXPECT_FALSE(state.canRemoveOption());
    // The last remaining row cannot be removed: the call returns false.
    EXPECT_FALSE(state.removeOption(state.options().first().key));

    state.names().setDefaultText(QStringLiteral("Pişme"));
    state.setMinimumText(QStringLiteral("abc"));
    // Text that is no number is reported with the same message as an empty field.
    EXPECT_EQ(state.checks().minimum->english, QStringLiteral("This field is required"));
    // A choice group ignores the limit texts, so the unreadable minimum no longer blocks the
    // checks and both limits are sent as 1.
    state.setType(QString(modifierGroupType::choice));
    EXPECT_TRUE(state.checks().passed());
    EXPECT_EQ(state.changes().minSelect.value(), 1);
    EXPECT_EQ(state.changes().maxSelect.value(), 1);
    state.setType(QString(modifierGroupType::add));
    // Switching the type leaves the typed text alone, so it is back, still unreadable, once ADD is
    // chosen again.
    EXPECT_EQ(state.minimumText(), QStringLiteral("abc"));

    // A leading plus sign is accepted and read as 2.
    state.setMinimumText(QStringLiteral("+2"));
    // Twenty digits exceed even a 64-bit integer, so this must become an error on the maximum and
    // not a wrapped number.
    state.setMaximumText(QStringLiteral("99999999999999999999")); // does not fit
    EXPECT_TRUE(state.checks().maximum.has_value());
    // Blanks around a number are ignored, so this reads as 3.
    state.setMaximumText(QStringLiteral(" 3 "));
    EXPECT_EQ(state.changes().minSelect.value(), 2);
    EXPECT_EQ(state.changes().maxSelect.value(), 3);

    // Rows with a blank name are dropped without a message.
    const int added = state.addOption();
    state.setOptionName(added, QStringLiteral(" Az "));
    state.setOptionPriceDelta(added, Money(250));
    // Of the two rows just the named one is sent, with its name trimmed.
    ASSERT_EQ(state.optionEntries().size(), 1);
    EXPECT_EQ(state.optionEntries().first().name, QStringLiteral("Az"));
    // With two rows present a removal is allowed, in contrast to the refusal at the top.
    EXPECT_TRUE(state.removeOption(added));
}

TEST(CategoryEditorStateTest, UnofferedRatesAndUnknownIconsAreKeptUntilChanged)
{
    // A rate of 800 and the icon "rocket" are both values the editor does not offer.
    MenuCategory stored = category(QStringLiteral("c1"), 800);
    stored.icon = QStringLiteral("rocket");
    CategoryEditorState state(stored);
    // The editor displays 1000 in place of the unoffered 800. This is display alone: changes()
    // below still sends 800.
    EXPECT_EQ(state.shownVatChoice(), 1000);
    EXPECT_EQ(state.color(), QStringLiteral("#197FE6"));
    EXPECT_FALSE(categoryIconKeys().contains(state.icon()));
    // Taken without any edit, so it shows what opening and saving straight away would write.
    const CategoriesCompanion changes = state.changes();
    EXPECT_EQ(changes.kdvRateBp.value(), 800);
    EXPECT_EQ(changes.icon.value(), QStringLiteral("rocket"));
    EXPECT_EQ(changes.color.value(), QStringLiteral("#197FE6"));
    // Fields the editor does not handle are left absent rather than sent as null, so a save does
    // not touch what is stored in them.
    EXPECT_FALSE(changes.sortOrder.present());
    EXPECT_FALSE(changes.defaultPrintRouteId.present());
    EXPECT_EQ(categoryIconKeys().size(), 15);
    EXPECT_EQ(CategoryEditorState(std::nullopt).icon(), QStringLiteral("other"));
}

TEST(StaffEditorStateTest, ANewMemberNeedsAPinAnEditedOneKeepsTheirs)
{
    Role waiter;
    waiter.id = QStringLiteral("r1");
    waiter.name = QStringLiteral("Garson");
    // The first role of the list is preselected, which is why a new member needs at least one role
    // to exist.
    StaffEditorState fresh(std::nullopt, {waiter});
    EXPECT_EQ(fresh.roleId, QStringLiteral("r1"));
    EXPECT_EQ(fresh.avatarColor, QStringLiteral("#197FE6"));
    EXPECT_TRUE(fresh.active);
    fresh.name = QStringLiteral("Can");
    // An empty PIN is an error for a new member, with the same message that states the allowed
    // length. Three digits fail too and four pass.
    EXPECT_EQ(fresh.pinError()->english, QStringLiteral("PIN must be 4–6 digits"));
    fresh.pin = QStringLiteral("123");
    EXPECT_TRUE(fresh.pinError().has_value());
    fresh.pin = QStringLiteral("1234");
    EXPECT_FALSE(fresh.nameError() || fresh.pinError());
    // The locale is sent as an explicit null when none was chosen.
    EXPECT_FALSE(fresh.changes().locale.value().has_value());

    User stored;
    stored.id = QStringLiteral("u1");
    stored.name = QStringLiteral("Ayşe");
    stored.roleId = QStringLiteral("r1");
    stored.locale = QStringLiteral("en");
    StaffEditorState edit(stored, {waiter});
    // No PIN was typed, yet there is no error: an existing member already has one.
    EXPECT_FALSE(edit.nameError() || edit.pinError());
    // An empty result tells the save that there is no new PIN to write. An empty string would
    // instead be a PIN to store.
    EXPECT_FALSE(edit.pinToSave().has_value());
    EXPECT_EQ(edit.changes().locale.value(), QStringLiteral("en"));
    EXPECT_FALSE(edit.changes().sortOrder.present());
}

TEST(CurrencyScreenRulesTest, AcceptedCurrenciesStayInTableOrderAndTypedRatesReplaceOrRemove)
{
    const QStringList accepted{QStringLiteral("USD")};
    // The arguments are the accepted list, the base currency, the one toggled and its new state.
    // EUR is added after USD but comes back before it, because the result follows table order and
    // not the order of ticking.
    EXPECT_EQ(acceptedAfterToggle(accepted, QStringLiteral("TRY"), QStringLiteral("EUR"), true),
              (QStringList{QStringLiteral("EUR"), QStringLiteral("USD")}));
    EXPECT_EQ(acceptedAfterToggle(accepted, QStringLiteral("TRY"), QStringLiteral("USD"), false),
              QStringList());
    // EUR is both accepted and the base currency here. The result drops it, so ticking TRY leaves
    // TRY alone.
    EXPECT_EQ(
        acceptedAfterToggle({QStringLiteral("EUR")}, QStringLiteral("EUR"), QStringLiteral("TRY"), true),
        QStringList{QStringLiteral("TRY")});

    ExchangeRates current;
    current.insert(QStringLiteral("GBP"), 40.0);
    current.insert(QStringLiteral("EUR"), 34.0);
    current.insert(QStringLiteral("USD"), 32.0);
    // The typed texts apply to the accepted currencies. "36,5" with a decimal comma replaces 34.0
    // by 36.5, and "0" removes the USD rate. GBP is not in the accepted list and keeps 40.0.
    const ExchangeRates saved = manualRates(
        current, {QStringLiteral("EUR"), QStringLiteral("USD")},
        {{QStringLiteral("EUR"), QStringLiteral("36,5")}, {QStringLiteral("USD"), QStringLiteral("0")}});
    EXPECT_EQ(saved.value(QStringLiteral("EUR")), 36.5);
    EXPECT_FALSE(saved.value(QStringLiteral("USD")).has_value());
    EXPECT_EQ(saved.value(QStringLiteral("GBP")), 40.0);
}
