#pragma once

// How a customer is drawn in the account lists: its type icon and the subtitle of its phone and
// credit limit.
#include "data/tables/CustomersTable.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class AppLocalizations;

// A building for a company, a person otherwise.
[[nodiscard]] QPixmap customerTypeIcon(const Customer& customer, const QColor& colour, qreal ratio);
// The phone and "Credit Limit: <limit>", the present parts joined by " · ".
[[nodiscard]] QString customerSubtitle(const Customer& customer, const AppLocalizations& l10n);
