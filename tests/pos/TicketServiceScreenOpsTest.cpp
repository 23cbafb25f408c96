// The ticket operations the order screen relies on beyond the core ones: the modifier bounds of
// a line, the cancel of a ticket a screen leaves, and the note of a line.
#include "PosFixture.h"

namespace {

// The helpers write catalogue rows straight to the tables, so a test builds its groups in order:
// the group first, then options under its id, then the link to a product.
class TicketServiceScreenOpsTest : public PosFixture
{
protected:
    QString group(const QString& name, const QString& type, int min, int max)
    {
        return write(m_database->modifierGroups(), {{QStringLiteral("name"), name},
                                                    {QStringLiteral("type"), type},
                                                    {QStringLiteral("min_select"), min},
                                                    {QStringLiteral("max_select"), max}});
    }
    ModifierChoice option(const QString& group, const QString& name)
    {
        const QString id = write(m_database->modifiers(),
                                 {{QStringLiteral("group_id"), group}, {QStringLiteral("name"), name}});
        return ModifierChoice{id, name, 0};
    }
    void link(const Product& product, const QString& group)
    {
        write(m_database->productModifierGroups(),
              {{QStringLiteral("product_id"), product.id}, {QStringLiteral("group_id"), group}});
    }
    // Returns the refusal code, or an empty string when the line was added, so one table column
    // can hold both outcomes.
    QString addWith(const QString& ticket, const QList<ModifierChoice>& modifiers)
    {
        return refusal(m_service->addCartItem(std::nullopt, kebab, ticket, userId, std::nullopt,
                                              Quantity(1000), modifiers));
    }
};

TEST_F(TicketServiceScreenOpsTest, ALineMustMeetTheBoundsOfEveryLinkedGroup)
{
    // Both bounds are stored as zero, yet the cases below need exactly one option of this CHOICE
    // group: its type sets the rule, not the stored numbers. The REMOVE group has the same zeros
    // and accepts one option or none.
    const QString doneness = group(QStringLiteral("Pişirme"), QStringLiteral("CHOICE"), 0, 0);
    const QString extras = group(QStringLiteral("Ekstra"), QStringLiteral("ADD"), 1, 2);
    const QString without = group(QStringLiteral("Çıkar"), QStringLiteral("REMOVE"), 0, 0);
    const ModifierChoice rare = option(doneness, QStringLiteral("Az"));
    const ModifierChoice wellDone = option(doneness, QStringLiteral("Çok"));
    const ModifierChoice cheese = option(extras, QStringLiteral("Peynir"));
    const ModifierChoice sauce = option(extras, QStringLiteral("Sos"));
    const ModifierChoice pepper = option(extras, QStringLiteral("Biber"));
    const ModifierChoice onion = option(without, QStringLiteral("Soğan"));
    link(kebab, doneness);
    link(kebab, extras);
    link(kebab, without);
    const QString ticket = openTakeaway();

    // After the first case, each refused one breaks a single group. The lone cheese meets the 1 to
    // 2 extras but lacks a doneness; cheese, sauce and pepper make 3 extras against a maximum of
    // 2.
    const struct
    {
        const char* what;
        QList<ModifierChoice> modifiers;
        const char* code;
    } cases[] = {
        {"nothing chosen", {}, "MODIFIER_SELECTION"},
        {"no choice", {cheese}, "MODIFIER_SELECTION"},
        {"two choices", {rare, wellDone, cheese}, "MODIFIER_SELECTION"},
        {"extras below the minimum", {rare}, "MODIFIER_SELECTION"},
        {"extras above the maximum", {rare, cheese, sauce, pepper}, "MODIFIER_SELECTION"},
        {"in bounds", {rare, cheese}, ""},
        {"in bounds, an ingredient out", {wellDone, cheese, sauce, onion}, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(addWith(ticket, each.modifiers), QString::fromLatin1(each.code));
    }
    // Only the two accepted cases left a line on the shared ticket; the five refused ones added
    // nothing.
    EXPECT_EQ(snapshot(ticket).normalItems().size(), 2);
    // A product without linked groups takes no check.
    EXPECT_EQ(refusal(m_service->addCartItem(std::nullopt, ayran, ticket, userId)), QString());
}

TEST_F(TicketServiceScreenOpsTest, LeavingCancelsOnlyATicketWithNothingSentOrCorrected)
{
    const QString empty = openTakeaway();
    EXPECT_TRUE(ok(m_service->cancelUntouchedTicket(empty, userId)));
    EXPECT_EQ(snapshot(empty).ticket.status, QStringLiteral("CANCELLED"));

    const QString emptied = openTakeaway();
    // Quantity zero removes the unsent line, so a ticket that held one for a while still counts as
    // untouched.
    ok(m_service->changeItemQuantity(add(emptied, ayran), Quantity(0)));
    EXPECT_TRUE(ok(m_service->cancelUntouchedTicket(emptied, userId)));

    // Served and given away: worth nothing, yet never cancelled; it closed as a comped ticket.
    const QString gifted = openTable(table1);
    const QString line = add(gifted, kebab);
    ok(m_service->sendToKitchen(gifted, userId));
    ok(m_service->correctItem(line, TicketItemKind::gift, Quantity(1000), std::nullopt, userId));
    EXPECT_EQ(snapshot(gifted).totals.subtotal, Money(0));
    EXPECT_FALSE(ok(m_service->cancelUntouchedTicket(gifted, userId)));
    EXPECT_EQ(snapshot(gifted).ticket.status, QStringLiteral("CLOSED"));

    const QString priced = openTakeaway();
    // One unsent line with a price is enough to keep the ticket. The answer is a plain false, not
    // a refusal code.
    add(priced, ayran);
    EXPECT_FALSE(ok(m_service->cancelUntouchedTicket(priced, userId)));
}

TEST_F(TicketServiceScreenOpsTest, TheNoteOfAnUnsentLineIsTrimmedAndClearedWhenBlank)
{
    const QString ticket = openTakeaway();
    // One and a half portions, so the check after the note edit would reveal a quantity reset to a
    // whole one.
    const QString line = add(ticket, kebab, 1500);
    ok(m_service->setItemNote(line, QStringLiteral("  acısız ")));
    EXPECT_EQ(snapshot(ticket).item(line)->note, QStringLiteral("acısız"));
    EXPECT_EQ(snapshot(ticket).item(line)->quantity, 1500);
    // Blank text is stored as no note at all, not as an empty string.
    ok(m_service->setItemNote(line, QStringLiteral("   ")));
    EXPECT_EQ(snapshot(ticket).item(line)->note, std::nullopt);

    ok(m_service->sendToKitchen(ticket, userId));
    // The line has gone to the kitchen with the note it had by then, so a later note is refused.
    EXPECT_EQ(refusal(m_service->setItemNote(line, QStringLiteral("geç"))),
              QStringLiteral("ITEM_ALREADY_SENT"));
}

} // namespace
