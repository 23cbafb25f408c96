/*
 * Pins down how VAT rates given in basis points are written, which rates are offered for choice,
 * and how modifier group types are labelled.
 */
#include "backoffice/VatRate.h"

#include "backoffice/ModifierGroupType.h"

#include <gtest/gtest.h>

TEST(VatRateTest, PercentagesShowDecimalsOnlyWhenNeeded)
{
    // 100 basis points are one percent. Whole percentages drop the decimals, while 105 becomes
    // 1,05 and keeps its inner zero.
    const std::pair<qint64, const char*> cases[] = {
        {0, "%0"}, {100, "%1"}, {1000, "%10"}, {2000, "%20"}, {150, "%1,50"}, {105, "%1,05"}, {800, "%8"},
    };
    for (const auto& [basisPoints, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatVatRate(basisPoints), QString::fromUtf8(text));
    }
    EXPECT_EQ(vatRateChoices(), (QList<qint64>{0, 100, 1000, 2000}));
}

TEST(VatRateTest, ModifierGroupTypesReadAsExtraUnlessChoiceOrRemove)
{
    EXPECT_EQ(modifierGroupTypeLabel(QStringLiteral("CHOICE"), AppLanguage::en),
              QStringLiteral("Single choice"));
    EXPECT_EQ(modifierGroupTypeLabel(QStringLiteral("REMOVE"), AppLanguage::tr), QStringLiteral("Çıkar"));
    // SIDE is neither CHOICE nor REMOVE, so it takes the fallback label.
    EXPECT_EQ(modifierGroupTypeLabel(QStringLiteral("SIDE"), AppLanguage::tr), QStringLiteral("Ekstra"));
}
