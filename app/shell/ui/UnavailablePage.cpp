/*
 * Builds a placeholder page: the given title, laid out by PageLayout, above an EmptyState with an
 * hourglass and two lines of text. Everything is made once in the constructor, with the texts
 * picked in the language found through the parent.
 */
#include "shell/ui/UnavailablePage.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/PageLayout.h"

#include <QVBoxLayout>

UnavailablePage::UnavailablePage(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unavailablePage"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* empty =
        new EmptyState(AppIcon::hourglass,
                       l10n.pick(QStringLiteral("Henüz kullanılamıyor"), QStringLiteral("Not available yet")),
                       l10n.pick(QStringLiteral("Brevano'nun bu bölümü henüz hazır değil."),
                                 QStringLiteral("This part of Brevano is not built yet.")),
                       nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageLayout({title, std::nullopt, {}, {empty}, 360, true}, this));
}
