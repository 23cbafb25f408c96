/*
 * Builds a highlighted dashboard card that invites the user to close the day and forwards its
 * button's click to the callback given by the owner. Everything is set up in the constructor, with
 * texts and colours taken from the parent's localizations and theme.
 */
#include "reports/ui/DashboardDayCloseCard.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DashboardDayCloseCard::DashboardDayCloseCard(std::function<void()> onOpenDayEnd, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("dashboardDayCloseCard"));
    setProperty("card", true);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const AppTheme theme = AppTheme::of(parent);
    // Highlighted: the primary colour's container behind the card's content.
    setStyleSheet(QStringLiteral("#dashboardDayCloseCard { background: %1; border-color: %2; }")
                      .arg(theme.primaryContainer().name(), theme.primary().name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* title = makeLabel(
        l10n.pick(QStringLiteral("Günü kapatmaya hazır mısınız?"), QStringLiteral("Ready to close the day?")),
        TextStyle::titleMedium, this, 700);
    title->setWordWrap(true);
    setTextColor(title, theme.onSurface());
    column->addWidget(title);
    auto* line =
        makeLabel(l10n.pick(QStringLiteral("Kasayı sayın, Z raporunu alın ve yeni güne temiz başlayın."),
                            QStringLiteral("Count the drawer, take the Z report and start fresh tomorrow.")),
                  TextStyle::bodyMedium, this);
    line->setWordWrap(true);
    setTextColor(line, theme.onSurface());
    column->addWidget(line);
    auto* go = new QPushButton(
        l10n.pick(QStringLiteral("Gün sonuna git"), QStringLiteral("Go to end of day")), this);
    go->setObjectName(QStringLiteral("dashboard-day-end"));
    go->setProperty("variant", QStringLiteral("filled"));
    go->setCursor(Qt::PointingHandCursor);
    // The callback moves into the lambda, which outlives the constructor's parameter.
    connect(go, &QPushButton::clicked, this, [onOpenDayEnd = std::move(onOpenDayEnd)] {
        // Calling an empty std::function would throw.
        if (onOpenDayEnd)
            onOpenDayEnd();
    });
    column->addSpacing(4);
    // Without the alignment the button would stretch across the card.
    column->addWidget(go, 0, Qt::AlignLeft);
}
