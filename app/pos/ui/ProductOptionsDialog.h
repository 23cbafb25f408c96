#pragma once

#include "data/tables/ProductsTable.h"
#include "pos/ProductOptionsState.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

class CatalogRepository;
class QWidget;

// Id → name in the UI language of portions, modifier groups and modifiers; a row missing here
// shows its stored name.
struct ProductOptionNames
{
    QHash<QString, QString> portions;
    QHash<QString, QString> groups;
    QHash<QString, QString> modifiers;
};

// The side panel that asks for a product's portion, options, quantity and note before it goes
// onto the ticket; none when it is closed without "Add to Cart". Keys: "remove-" + modifier id
// on an ingredient's chip, "option-" + modifier id on the others, "portion-" + portion id,
// "group-error-" + group id under an unmet group.
[[nodiscard]] QCoro::Task<std::optional<ProductOptionsResult>> showProductOptions(QWidget* context,
                                                                                  CatalogRepository& catalog,
                                                                                  Product product,
                                                                                  QString displayName,
                                                                                  ProductOptionNames names);
