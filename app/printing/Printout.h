#pragma once

// A printed document before layout: blocks in print order and whether the cash drawer is pulsed
// after the cut. Document builders make Printouts; they never deal with character widths or
// printer bytes.
#include "printing/MonoBitmap.h"
#include "printing/ReceiptEnums.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

struct TextBlock
{
    QString text; // may hold "\n"
    ReceiptAlign align = ReceiptAlign::left;
    bool bold = false;
    ReceiptTextSize size = ReceiptTextSize::normal;
    bool operator==(const TextBlock&) const = default;
};

// A label at the left and a value at the right edge.
struct RowBlock
{
    QString label;
    QString value;
    bool bold = false;
    ReceiptTextSize size = ReceiptTextSize::normal;
    bool operator==(const RowBlock&) const = default;
};

// A quantity column, a wrapped name, an amount at the right edge and indented sub-lines.
struct ItemBlock
{
    QString quantityText;
    QString name;
    std::optional<QString> amountText;
    QStringList subLines;
    bool bold = false;
    ReceiptTextSize size = ReceiptTextSize::normal;
    bool operator==(const ItemBlock&) const = default;
};

struct SeparatorBlock
{
    QString character; // only its first character is used; empty prints "-"
    bool operator==(const SeparatorBlock&) const = default;
};

struct FeedBlock
{
    int lines = 1;
    bool operator==(const FeedBlock&) const = default;
};

struct ImageBlock
{
    QByteArray data; // the bytes of an image file
    int widthPercent = 100;
    ReceiptAlign align = ReceiptAlign::center;
    bool operator==(const ImageBlock&) const = default;
};

using PrintBlock = std::variant<TextBlock, RowBlock, ItemBlock, SeparatorBlock, FeedBlock, ImageBlock>;

struct Printout
{
    QList<PrintBlock> blocks;
    bool openDrawer = false;
    bool operator==(const Printout&) const = default;
};

// One laid-out line: fixed-width text already wrapped, aligned and padded, a feed, or an image.
struct PrintLine
{
    QString text;
    bool bold = false;
    ReceiptTextSize size = ReceiptTextSize::normal;
    int feedLines = 0;                       // above 0: a feed line
    MonoBitmapPtr image;                     // set: an image line
    ReceiptAlign align = ReceiptAlign::left; // of image lines only

    [[nodiscard]] bool isFeed() const { return feedLines > 0; }
    [[nodiscard]] bool isImage() const { return image != nullptr; }
    bool operator==(const PrintLine&) const = default;
};
