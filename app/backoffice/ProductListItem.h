#pragma once

#include <QString>
#include <QTypeInfo>
#include <QtGlobal>

#include <optional>

// What the products list shows of a product and searches in: a list of the whole menu reads
// these few columns, and the editor reads the whole row when it opens.
struct ProductListItem
{
    QString id;
    QString categoryId;
    QString name;
    std::optional<QString> barcode;
    qint64 basePrice = 0;
    bool isActive = true;

    bool operator==(const ProductListItem&) const = default;
};
// Moved as bytes when a list of thousands grows (QString and its optional hold no pointer to
// themselves).
Q_DECLARE_TYPEINFO(ProductListItem, Q_RELOCATABLE_TYPE);
