#pragma once

// The receipt template of one document kind: which optional parts of a kitchen ticket, bill or
// receipt appear, their text sizes, extra header and footer lines, the separator character, the
// blank lines before the cut, and the order of the built-in sections with the template's own
// elements between them. Stored as compact JSON in `print_templates.body`, one live row per kind.
#include "printing/ReceiptEnums.h"
#include "printing/TemplateBlock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct ReceiptTemplateSettings
{
    bool showBusinessName = true;
    bool showAddress = true;
    bool showTaxNo = true;
    ReceiptTextSize businessNameSize = ReceiptTextSize::large;
    ReceiptTextSize titleSize = ReceiptTextSize::tall;
    QStringList headerLines;
    bool showTicketNo = true;
    bool showDate = true;
    bool showWaiter = true;
    bool showCustomer = true;
    bool showModifiers = true;
    bool showNotes = true;
    bool showTaxes = true;
    bool showPayments = true;
    ReceiptTextSize itemSize = ReceiptTextSize::normal;
    bool itemBold = false;
    ReceiptTextSize totalSize = ReceiptTextSize::tall;
    QStringList footerLines;                 // empty: bills and receipts print the thank-you line
    QString separator = QStringLiteral("-"); // exactly one character
    int bottomFeed = 0;                      // 0..5
    QList<TemplateBlock> blocks;             // empty: the default section order

    bool operator==(const ReceiptTemplateSettings&) const = default;
};

// The kitchen defaults for exactly "KITCHEN", the bill defaults for every other kind.
[[nodiscard]] ReceiptTemplateSettings defaultTemplateSettings(const QString& kind);

// The stored body: the 21 keys in field order, compact, non-ASCII written as it is.
[[nodiscard]] QByteArray templateSettingsToJson(const ReceiptTemplateSettings& settings);

// The tolerant reader: every key is optional, and a value of the wrong type keeps the given
// default; never fails on an object.
[[nodiscard]] ReceiptTemplateSettings templateSettingsFromJson(const QJsonObject& object,
                                                               const ReceiptTemplateSettings& defaults);

// Equal stored bodies: what the designer compares to see unsaved changes.
[[nodiscard]] bool sameTemplateSettings(const ReceiptTemplateSettings& a, const ReceiptTemplateSettings& b);
