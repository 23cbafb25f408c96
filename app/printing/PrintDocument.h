#pragma once

// The shape that bills, receipts, account statements, Z reports and sales summaries share:
// header lines, a title, information rows, item lines, totals, payments and footer lines, laid
// into a Printout by a receipt template (which parts show, sizes, separator, element order).
#include "printing/PrintContext.h"
#include "printing/Printout.h"
#include "printing/ReceiptTemplateSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

using LabelValue = std::pair<QString, QString>;

struct PrintDocumentLine
{
    QString quantityText; // "2x", or a date on statements
    QString description;
    std::optional<QString> amountText;
    QStringList subLines; // modifiers and notes, already prefixed
    bool operator==(const PrintDocumentLine&) const = default;
};

struct PrintDocument
{
    QStringList headerLines; // the business name first when it is shown, then address and tax lines
    QString title;
    QList<LabelValue> infoRows;
    QList<PrintDocumentLine> lines;
    QList<LabelValue> totalsRows; // before the taxes: subtotal, complimentary, discount ...
    QList<LabelValue> taxRows;
    LabelValue grandTotal;
    QList<LabelValue> paymentRows;
    QStringList footerLines;
    bool openDrawer = false;
};

// The built sections of a document, by section.
using SectionBlocks = QList<std::pair<ReceiptSection, QList<PrintBlock>>>;

// Lays the document out by the template; the first header line is printed as the business name
// (centred, bold, the template's size) only when `businessNameShown`. Throws FormatError when a
// template image's data is not valid Base64.
[[nodiscard]] Printout buildPrintout(
    const PrintDocument& document,
    bool businessNameShown = true,
    const ReceiptTemplateSettings& settings = defaultTemplateSettings(QString()));

// The template's elements in order: each section element gives its section's blocks, a text
// element one TextBlock per line, an image element an ImageBlock, a separator element a separator
// of the template's character, a feed element its blank lines.
[[nodiscard]] QList<PrintBlock> assembleSections(const QList<TemplateBlock>& order,
                                                 const SectionBlocks& sections,
                                                 const QString& separator);

// What a bill or receipt is made of, already formatted; absent optional values leave their
// lines out.
struct ReceiptDocumentInput
{
    std::optional<QString> businessName;
    std::optional<QString> businessAddress;
    std::optional<QString> taxNumber;
    QString title;
    QString tableName;
    QString ticketNo;
    QString dateText;
    std::optional<QString> waiterName;
    std::optional<QString> accountName;
    std::optional<QString> phone;
    std::optional<QString> deliveryAddress;
    QList<PrintDocumentLine> lines;
    QList<LabelValue> totalsRows;
    QList<LabelValue> taxRows;
    LabelValue grandTotal;
    QList<LabelValue> paymentRows;
    bool openDrawer = false;
};

// Applies the template's show switches and the fixed labels of the document's language, adds the
// footer (the template's lines or the thank-you line, then the fiscal note in capitals) and lays
// the document out.
[[nodiscard]] Printout buildReceiptDocument(const ReceiptDocumentInput& input,
                                            const ReceiptTemplateSettings& settings,
                                            const PrintContext& context);

// "MALİ DEĞERİ YOKTUR" / "NOT A FISCAL RECEIPT": the last footer line of every customer and
// management document.
[[nodiscard]] QString fiscalNote(const PrintContext& context);
