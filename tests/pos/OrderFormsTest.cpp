// The rules behind the order screen's dialogs: product options, the discount form, the delivery
// form, the item actions' quantity and reason, and which products the menu shows.
#include "pos/DeliveryForm.h"
#include "pos/DiscountInput.h"
#include "pos/ItemActionsState.h"
#include "pos/MenuFilter.h"
#include "pos/ProductOptionsState.h"
#include "pos/TicketSnapshot.h"

#include <gtest/gtest.h>

namespace {

// A limit of 0 does not switch a group's own rule off: a CHOICE group with both at 0 still demands
// a choice, and a REMOVE group still lets an option be taken out.
ModifierGroup group(const QString& id, const QString& type, qint64 min = 0, qint64 max = 0)
{
    ModifierGroup group;
    group.id = id;
    group.name = id;
    group.type = type;
    group.minSelect = min;
    group.maxSelect = max;
    return group;
}

Modifier option(const QString& id, qint64 delta = 0)
{
    Modifier modifier;
    modifier.id = id;
    // The upper-case name lets the results show that the name was passed on and not the id.
    modifier.name = id.toUpper();
    modifier.priceDelta = delta;
    return modifier;
}

ProductPortion portion(const QString& id, qint64 price)
{
    ProductPortion portion;
    portion.id = id;
    portion.name = id;
    portion.price = price;
    return portion;
}

QStringList names(const ProductOptionsResult& result)
{
    QStringList names;
    for (const ModifierChoice& choice : result.modifiers)
        names.append(choice.name);
    return names;
}

TEST(ProductOptionsStateTest, EachGroupTypeKeepsItsSelectionRules)
{
    // Groups are addressed by position from here on: 0 is the choice, 1 the extras, 2 the
    // ingredients to leave out.
    ProductOptionsState state(
        {portion(QStringLiteral("small"), 3000), portion(QStringLiteral("large"), 4500)},
        {{group(QStringLiteral("cook"), QStringLiteral("CHOICE")),
          {option(QStringLiteral("rare")), option(QStringLiteral("done"))}},
         {group(QStringLiteral("extra"), QStringLiteral("ADD"), 0, 2),
          {option(QStringLiteral("a"), 100), option(QStringLiteral("b")), option(QStringLiteral("c"))}},
         {group(QStringLiteral("out"), QStringLiteral("REMOVE")),
          {option(QStringLiteral("onion"), -50), option(QStringLiteral("tomato"))}}});
    // The first portion is chosen from the start; without portions the index is -1, as the next
    // test shows.
    EXPECT_EQ(state.selectedPortion(), 0);

    // Nothing chosen in the choice group: refused, and from then on the errors show.
    EXPECT_FALSE(state.submit());
    EXPECT_TRUE(state.showErrors());
    EXPECT_FALSE(state.isSatisfied(0));

    state.toggle(0, QStringLiteral("rare"));
    state.toggle(0, QStringLiteral("rare")); // tapping the chosen one keeps it
    state.toggle(0, QStringLiteral("done"));
    EXPECT_EQ(state.chosenCount(0), 1);
    EXPECT_TRUE(state.isSelected(0, QStringLiteral("done")));

    state.toggle(1, QStringLiteral("a"));
    state.toggle(1, QStringLiteral("b"));
    state.toggle(1, QStringLiteral("c")); // beyond the maximum of 2: ignored
    EXPECT_EQ(state.chosenCount(1), 2);
    EXPECT_FALSE(state.isSelected(1, QStringLiteral("c")));

    EXPECT_EQ(state.chosenCount(2), 0); // every ingredient kept
    // In a REMOVE group a selected option is one to leave out. It reaches the result with "- "
    // before its name and keeps its own price change.
    state.toggle(2, QStringLiteral("onion"));
    state.selectPortion(1);
    state.setQuantity(3);
    state.setNote(QStringLiteral(" acısız "));

    const std::optional<ProductOptionsResult> result = state.submit();
    ASSERT_TRUE(result);
    // Modifiers come in the order of the groups, so the removed ingredient is last although the
    // portion and quantity were set after it.
    EXPECT_EQ(names(*result), (QStringList{QStringLiteral("DONE"), QStringLiteral("A"), QStringLiteral("B"),
                                           QStringLiteral("- ONION")}));
    EXPECT_EQ(result->modifiers.last().priceDelta, -50);
    EXPECT_EQ(result->portion->id, QStringLiteral("large"));
    // Quantities are kept in thousandths, so three pieces are 3000.
    EXPECT_EQ(result->quantity, Quantity(3000));
    EXPECT_EQ(result->note, QStringLiteral(" acısız ")); // trimmed by the service
}

TEST(ProductOptionsStateTest, MinimumsCountTheChosenOrRemovedOptions)
{
    ProductOptionsState state({}, {{group(QStringLiteral("out"), QStringLiteral("REMOVE"), 1),
                                    {option(QStringLiteral("onion")), option(QStringLiteral("salt"))}},
                                   {group(QStringLiteral("empty"), QStringLiteral("CHOICE")), {}}});
    EXPECT_EQ(state.selectedPortion(), -1);
    // A minimum on a REMOVE group counts removed options, so keeping everything does not meet a
    // minimum of 1.
    EXPECT_FALSE(state.isSatisfied(0));
    state.toggle(0, QStringLiteral("salt"));
    EXPECT_TRUE(state.isSatisfied(0));
    // A choice group without options can never be met.
    EXPECT_FALSE(state.submit());
    // The quantity cannot fall below one; zero is raised to 1 and not refused.
    state.setQuantity(0);
    EXPECT_EQ(state.quantity(), 1);
}

TEST(DiscountInputTest, ValuesAreCheckedAndConvertedByMode)
{
    // Amounts are in hundredths, so this is ₺500.00, the highest amount discount that may pass.
    const Money subtotal(50000);
    // A case gives either the expected value or the expected error code. Percentages are in
    // hundredths of a percent, so "12,5" becomes 1250, the same number as the amount "12,50"; the
    // separate fields keep the two apart. The limits are inclusive: 100 percent and the full 500
    // pass, while 100.5 and 500,01 do not, and only the amount has its own code for being too
    // high.
    const struct
    {
        DiscountMode mode;
        const char* text;
        std::optional<qint64> percentBp;
        std::optional<qint64> amount;
        const char* code;
    } cases[] = {
        {DiscountMode::percent, "12,5", 1250, {}, ""},
        {DiscountMode::percent, " 100 ", 10000, {}, ""},
        {DiscountMode::percent, "0", {}, {}, "INVALID_DISCOUNT"},
        {DiscountMode::percent, "100.5", {}, {}, "INVALID_DISCOUNT"},
        {DiscountMode::percent, "-5", {}, {}, "INVALID_DISCOUNT"},
        {DiscountMode::percent, "on", {}, {}, "INVALID_DISCOUNT"},
        {DiscountMode::amount, "12,50", {}, 1250, ""},
        {DiscountMode::amount, "500", {}, 50000, ""},
        {DiscountMode::amount, "500,01", {}, {}, "DISCOUNT_ABOVE_TOTAL"},
        {DiscountMode::amount, "0", {}, {}, "INVALID_DISCOUNT"},
        {DiscountMode::amount, "-3", {}, {}, "INVALID_DISCOUNT"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        const auto parsed = parseDiscountInput(each.mode, QString::fromUtf8(each.text), subtotal);
        if (*each.code) {
            ASSERT_TRUE(std::holds_alternative<UserError>(parsed));
            EXPECT_EQ(std::get<UserError>(parsed).code, QString::fromLatin1(each.code));
            // A refused input holds no value, so the checks below would not apply to it.
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<DiscountValue>(parsed));
        EXPECT_EQ(std::get<DiscountValue>(parsed).percentBp, each.percentBp);
        EXPECT_EQ(std::get<DiscountValue>(parsed).amount,
                  each.amount ? std::optional(Money(*each.amount)) : std::nullopt);
    }

    TicketDiscount existing;
    existing.type = QStringLiteral("PERCENT");
    existing.value = 1250;
    EXPECT_EQ(discountModeOf(existing), DiscountMode::percent);
    EXPECT_EQ(discountValueText(existing), QStringLiteral("12"));
    // The mode follows the stored type, and the amount is written with a decimal comma: 1050 gives
    // "10,50".
    existing.type = QStringLiteral("AMOUNT");
    existing.value = 1050;
    EXPECT_EQ(discountModeOf(existing), DiscountMode::amount);
    EXPECT_EQ(discountValueText(existing), QStringLiteral("10,50"));
    EXPECT_EQ(discountValueText(std::nullopt), QString());
}

TEST(DeliveryFormTest, ThePhoneIsRequiredWhenAskedAndHoldsNoLetters)
{
    // The fields are address, name and phone, in that order. Spaces alone count as no phone.
    EXPECT_EQ(validateDeliveryForm({{}, {}, QStringLiteral("  ")}, true)->code, QStringLiteral("REQUIRED"));
    EXPECT_FALSE(validateDeliveryForm({{}, {}, QString()}, false));
    // The phone is optional here, but once something is typed it is still checked.
    EXPECT_EQ(validateDeliveryForm({{}, {}, QStringLiteral("0532 12a 4567")}, false)->code,
              QStringLiteral("INVALID_PHONE"));
    EXPECT_FALSE(validateDeliveryForm({{}, {}, QStringLiteral("+90 (532) 123-45-67")}, true));
    // A masked number passes the form, so an order can carry it, although the contact repository
    // does not save such a number as a contact.
    EXPECT_FALSE(validateDeliveryForm({{}, {}, QStringLiteral("0532***4567")}, true));
    const DeliveryDetails trimmed = trimmedDeliveryDetails(
        {QStringLiteral(" Cad. 5 "), QStringLiteral(" Ali "), QStringLiteral(" 05321234567 ")});
    EXPECT_EQ(trimmed.address, QStringLiteral("Cad. 5"));
    EXPECT_EQ(trimmed.name, QStringLiteral("Ali"));
    EXPECT_EQ(trimmed.phone, QStringLiteral("05321234567"));
}

// The quantity is given in thousandths. NEW and SENT are the two kitchen statuses used below, and
// they decide which set of rules applies.
TicketItem line(const QString& id, qint64 milli, const QString& status)
{
    TicketItem item;
    item.id = id;
    item.quantity = milli;
    item.kind = QStringLiteral("NORMAL");
    item.kitchenStatus = status;
    return item;
}

TEST(ItemActionsStateTest, TheQuantityIsWrittenOnlyWhenChanged)
{
    TicketSnapshot snapshot;
    // 400 and 1500 are not whole pieces while the dialog counts in whole ones. Opening it must
    // therefore report no change, or merely looking at a line of 1.5 would overwrite its quantity
    // with a whole number.
    for (const qint64 milli : {400, 1500, 3000}) {
        SCOPED_TRACE(milli);
        ItemActionsState state(line(QStringLiteral("l"), milli, QStringLiteral("NEW")), snapshot);
        EXPECT_TRUE(state.unsent());
        EXPECT_EQ(state.changedQuantity(), std::nullopt);
        state.setQuantity(5);
        EXPECT_EQ(state.changedQuantity(), Quantity(5000));
    }
    ItemActionsState fraction(line(QStringLiteral("l"), 400, QStringLiteral("NEW")), snapshot);
    // 0.4 of a piece is displayed as 1, the smallest count the dialog offers, without being
    // written back.
    EXPECT_EQ(fraction.quantity(), 1);
    EXPECT_FALSE(fraction.reasonMissing());
}

TEST(ItemActionsStateTest, ASentLineIsCorrectedWithinItsWholeUnitsAndAReason)
{
    TicketSnapshot snapshot;
    const TicketItem sent = line(QStringLiteral("l"), 2000, QStringLiteral("SENT"));
    // The limit for a sent line is read from the snapshot's effective quantity for that item, so
    // the entry must be there before the state is built.
    snapshot.totals.effectiveQuantityByItem.insert(sent.id, Quantity(2000));
    ItemActionsState state(sent, snapshot);
    EXPECT_EQ(state.remainingUnits(), 2);
    // Starts at one unit and not at all that remain, so correcting more than one takes a
    // deliberate step.
    EXPECT_EQ(state.quantity(), 1);
    state.setQuantity(5);
    // Five is cut down to the two units that remain.
    EXPECT_EQ(state.quantity(), 2);
    // The kind chosen at the start needs a reason. A gift does not, waste does, and a reason made
    // only of spaces counts as missing.
    EXPECT_TRUE(state.reasonMissing());
    state.setKind(TicketItemKind::gift);
    EXPECT_FALSE(state.reasonMissing());
    state.setKind(TicketItemKind::waste);
    state.reason = QStringLiteral("  ");
    EXPECT_TRUE(state.reasonMissing());

    // Half a unit holds no whole one, and corrections work in whole units, so a sent line with
    // this little left offers no actions.
    snapshot.totals.effectiveQuantityByItem.insert(sent.id, Quantity(500));
    EXPECT_FALSE(ItemActionsState(sent, snapshot).hasActions());
}

TEST(MenuFilterTest, SearchBarcodeAndCategoryPickTheShownProducts)
{
    auto product = [](const QString& id, const QString& category, const QString& name,
                      std::optional<QString> barcode = std::nullopt) {
        Product p;
        p.id = id;
        p.categoryId = category;
        p.name = name;
        p.barcode = barcode;
        return p;
    };
    // "Ayva" is in a category that is not active. It matches the "AY" search below, so its absence
    // there shows that searching does not reach hidden categories.
    const QList<Product> menu{
        product(QStringLiteral("1"), QStringLiteral("drinks"), QStringLiteral("Ayran"),
                QStringLiteral("869001")),
        product(QStringLiteral("2"), QStringLiteral("grill"), QStringLiteral("Adana Kebap")),
        product(QStringLiteral("3"), QStringLiteral("hidden"), QStringLiteral("Ayva"))};
    // Translated names by product id. Only product 2 has one, and "kebab" occurs only in it, since
    // the menu itself says "Kebap".
    const QHash<QString, QString> english{{QStringLiteral("2"), QStringLiteral("Adana Kebab")}};
    // Fills in the active categories for each case, which is why the filters below leave their
    // first field empty. The other two fields are the search text and the chosen category.
    auto shown = [&](MenuFilter filter) {
        filter.activeCategoryIds = {QStringLiteral("drinks"), QStringLiteral("grill")};
        QStringList ids;
        for (const Product& p : filterMenuProducts(menu, filter, english))
            ids.append(p.id);
        return ids;
    };
    EXPECT_EQ(shown({}), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(shown({{}, QStringLiteral("AY"), {}}), QStringList{QStringLiteral("1")});
    // A search looks past the chosen category: the match is in the grill while drinks is selected.
    EXPECT_EQ(shown({{}, QStringLiteral("kebab"), QStringLiteral("drinks")}),
              QStringList{QStringLiteral("2")});
    // The search text is matched against barcodes too, after trimming, and again regardless of the
    // chosen category.
    EXPECT_EQ(shown({{}, QStringLiteral(" 869001 "), QStringLiteral("grill")}),
              QStringList{QStringLiteral("1")});
    // With nothing to search for, the chosen category narrows the list.
    EXPECT_EQ(shown({{}, QString(), QStringLiteral("grill")}), QStringList{QStringLiteral("2")});

    const QSet<QString> active{QStringLiteral("drinks"), QStringLiteral("grill")};
    EXPECT_EQ(productForBarcode(menu, active, QStringLiteral(" 869001"))->id, QStringLiteral("1"));
    EXPECT_FALSE(productForBarcode(menu, active, QStringLiteral("869002")));
    // A blank code must find nothing, not one of the products that have no barcode.
    EXPECT_FALSE(productForBarcode(menu, active, QStringLiteral("  ")));
}

} // namespace
