/*
 * Types into a money field and checks its text beside the amounts it reports in minor units, under
 * Turkish and English number formats. Reports come while the user types, but the text is put into
 * its full form only once the focus moves away, so the first test keeps a second input to move to.
 */
#include "shell/ui/MoneyField.h"

#include "support/UiTestWindow.h"

#include <QLabel>
#include <QLineEdit>

TEST(MoneyFieldTest, OnlyAmountCharactersAreTypedAndLeavingShowsTheLocalesForm)
{
    UiTestWindow window(AppLanguage::tr);
    QList<qint64> reported;
    auto* field = new MoneyField(
        QStringLiteral("Fiyat"), Money::zero, [&](Money amount) { reported.append(amount.amountMinor()); },
        &window);
    auto* other = new QLineEdit(&window);
    field->show();
    other->show();
    QLineEdit* input = field->input();
    EXPECT_TRUE(input->text().isEmpty()); // zero starts empty
    input->setFocus();
    // The letter and the minus are dropped while the comma stays as the Turkish decimal mark, so
    // 12,5 is reported as 1250 minor units.
    QTest::keyClicks(input, QStringLiteral("12a,5-"));
    EXPECT_EQ(input->text(), QStringLiteral("12,5"));
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), 1250);

    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(input->text(), QStringLiteral("12,50"));

    // Emptied by the user: reports zero and stays empty after leaving.
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_EQ(reported.last(), 0);
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(input->text().isEmpty());
}

TEST(MoneyFieldTest, AnInitialAmountIsShownAndAnOverflowIsRefusedWithoutCrashing)
{
    UiTestWindow window(AppLanguage::en);
    int reports = 0;
    auto* field = new MoneyField(
        QStringLiteral("Price"), Money(123456), [&](Money) { ++reports; }, &window);
    field->show();
    EXPECT_EQ(field->input()->text(), QStringLiteral("1,234.56"));
    field->input()->setFocus();
    field->input()->selectAll();
    // The 27 nines replace the selected text and stop at the length limit; what fits is still
    // refused as an amount.
    QTest::keyClicks(field->input(), QStringLiteral("999999999999999999999999999"));
    EXPECT_EQ(field->input()->text().size(), MoneyField::maxTextLength);
    EXPECT_FALSE(field->hasValidAmount());
    EXPECT_TRUE(findVisible<QLabel>(field, QStringLiteral("moneyFieldError")));
}
