/*
 * Draws a balance as a row of labels: an optional limit warning, the amount without its sign, and
 * a short side mark. Sign and zero decide both the colour and the mark, and balanceSide() supplies
 * the mark's text. The row is built once in the constructor, so a changed balance needs a new
 * badge.
 */
#include "payments/ui/customers/BalanceBadge.h"

#include "core/money/MoneyFormatter.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>

// The leading space is part of the mark, because the badge lays out its labels with no spacing
// between them.
QString balanceSide(Money balance, bool turkish)
{
    if (balance > Money::zero)
        return turkish ? QStringLiteral(" B") : QStringLiteral(" Dr");
    if (balance < Money::zero)
        return turkish ? QStringLiteral(" A") : QStringLiteral(" Cr");
    return {};
}

BalanceBadge::BalanceBadge(Money balance, bool overLimit, std::optional<TextStyle> style, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QColor error = AppTheme::of(parent).error();
    const QColor colour = balance > Money::zero   ? error
                          : balance < Money::zero ? AppColors::of(parent).success
                                                  : AppColors::of(parent).muted;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The chip depends on the flag alone; the balance is not compared with a limit here.
    if (overLimit) {
        auto* chip = new QWidget(this);
        chip->setObjectName(QStringLiteral("balance-over-limit"));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(6, 2, 6, 2);
        chipRow->setSpacing(4);
        auto* icon = new QLabel(chip);
        icon->setPixmap(iconPixmap(AppIcon::warning, error, 14, devicePixelRatioF()));
        chipRow->addWidget(icon);
        QLabel* text = makeLabel(
            l10n.pick(QStringLiteral("Kredi limiti aşıldı"), QStringLiteral("Credit limit exceeded")),
            TextStyle::labelSmall, chip);
        setTextColor(text, error);
        chipRow->addWidget(text);
        row->addWidget(chip);
        row->addSpacing(4);
    }
    // The sign is dropped because colour and mark carry it: a balance of -40.00 reads 40.00
    // followed by the credit mark.
    QLabel* amount = makeLabel(MoneyFormatter::forLocale(l10n.locale()).formatMoney(balance.abs()),
                               style.value_or(TextStyle::titleSmall), this, 700);
    amount->setObjectName(QStringLiteral("balance-amount"));
    setTextColor(amount, colour);
    // Amount and mark can differ in font size, so they are aligned on the baseline.
    row->addWidget(amount, 0, Qt::AlignBaseline);
    const QString side = balanceSide(balance, l10n.isTurkish());
    // At zero the mark is empty and no label is made, so "balance-side" does not exist then.
    if (!side.isEmpty()) {
        QLabel* mark = makeLabel(side, TextStyle::labelSmall, this);
        mark->setObjectName(QStringLiteral("balance-side"));
        setTextColor(mark, colour);
        row->addWidget(mark, 0, Qt::AlignBaseline);
    }
}
