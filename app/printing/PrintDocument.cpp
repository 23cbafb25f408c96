/*
 * Converts document content into the flat list of blocks that a printer receives.
 * buildReceiptDocument applies the show and hide settings to a bill's input and fills a
 * PrintDocument; buildPrintout turns any such document into one block list per section;
 * assembleSections then joins those lists in the template's order, with the template's own texts,
 * images and separators between them. What a section contains and where it stands are thus decided
 * separately.
 */
#include "printing/PrintDocument.h"

namespace {

TextBlock centered(const QString& text, bool bold = false, ReceiptTextSize size = ReceiptTextSize::normal)
{
    return TextBlock{text, ReceiptAlign::center, bold, size};
}

RowBlock row(const LabelValue& labelValue, bool bold = false, ReceiptTextSize size = ReceiptTextSize::normal)
{
    return RowBlock{labelValue.first, labelValue.second, bold, size};
}

// Tests only that a value is set, so an empty string counts as present.
bool present(const std::optional<QString>& text) { return text.has_value(); }

} // namespace

// The template order drives the result: a section that was built but is not named in it does not
// appear, and one that is named but was not built adds nothing.
QList<PrintBlock> assembleSections(const QList<TemplateBlock>& order,
                                   const SectionBlocks& sections,
                                   const QString& separator)
{
    QList<PrintBlock> blocks;
    for (const TemplateBlock& element : order) {
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, TemplateSectionBlock>) {
                    for (const auto& [section, built] : sections) {
                        if (section == e.section) {
                            blocks += built;
                            // Only the first entry for a section is used, so a second one under
                            // the same name would be ignored.
                            break;
                        }
                    }
                } else if constexpr (std::is_same_v<T, TemplateTextBlock>) {
                    // Each line of the text becomes its own block with the same style. Empty parts
                    // are kept by the split, so a blank line in the template still takes up a
                    // line: "A\n\nB" gives three blocks.
                    for (const QString& line : e.text.split(QLatin1Char('\n')))
                        blocks.append(TextBlock{line, e.align, e.bold, e.size});
                } else if constexpr (std::is_same_v<T, TemplateImageBlock>) {
                    blocks.append(ImageBlock{e.imageBytes(), e.widthPercent(), e.align()});
                } else if constexpr (std::is_same_v<T, TemplateSeparatorBlock>) {
                    blocks.append(SeparatorBlock{separator});
                } else {
                    // Takes every remaining alternative of the variant, so a block type added
                    // later must get its own branch above unless it too has a line count.
                    blocks.append(FeedBlock{e.lines});
                }
            },
            element);
    }
    return blocks;
}

// Builds all seven sections and leaves their position to the template. The order of the appends to
// the section list has no effect on the paper, whereas the order of blocks within a section does.
Printout buildPrintout(const PrintDocument& document,
                       bool businessNameShown,
                       const ReceiptTemplateSettings& settings)
{
    const QString& s = settings.separator;
    SectionBlocks sections;

    QList<PrintBlock> header;
    for (qsizetype i = 0; i < document.headerLines.size(); ++i) {
        // The flag tells whether the first line really is the business name; without it, an
        // address that happens to come first would be printed bold in the name's size.
        if (i == 0 && businessNameShown)
            header.append(centered(document.headerLines[i], true, settings.businessNameSize));
        else
            header.append(centered(document.headerLines[i]));
    }
    // The template's own header lines follow those of the document, in normal size.
    for (const QString& line : settings.headerLines)
        header.append(centered(line));
    header.append(FeedBlock{1});
    sections.append({ReceiptSection::header, header});

    sections.append(
        {ReceiptSection::title, {centered(document.title, true, settings.titleSize), SeparatorBlock{s}}});

    QList<PrintBlock> info;
    for (const LabelValue& infoRow : document.infoRows)
        info.append(row(infoRow));
    info.append(SeparatorBlock{s});
    sections.append({ReceiptSection::info, info});

    QList<PrintBlock> items;
    for (const PrintDocumentLine& line : document.lines) {
        // Sub-lines are dropped here when modifiers are switched off, so callers can always supply
        // them.
        items.append(ItemBlock{line.quantityText, line.description, line.amountText,
                               settings.showModifiers ? line.subLines : QStringList(), settings.itemBold,
                               settings.itemSize});
    }
    items.append(SeparatorBlock{s});
    sections.append({ReceiptSection::items, items});

    QList<PrintBlock> totals;
    for (const LabelValue& total : document.totalsRows)
        totals.append(row(total));
    // Tax rows stand between the other totals and the grand total, which stays last in the
    // section.
    if (settings.showTaxes) {
        for (const LabelValue& tax : document.taxRows)
            totals.append(row(tax));
    }
    totals.append(row(document.grandTotal, true, settings.totalSize));
    sections.append({ReceiptSection::totals, totals});

    QList<PrintBlock> payments;
    // The separator depends on there being rows, so a document without payments does not end up
    // with a stray line under its total. The section itself is still registered, with an empty
    // list.
    if (settings.showPayments && !document.paymentRows.isEmpty()) {
        payments.append(SeparatorBlock{s});
        for (const LabelValue& payment : document.paymentRows)
            payments.append(row(payment));
    }
    sections.append({ReceiptSection::payments, payments});

    QList<PrintBlock> footer;
    if (!document.footerLines.isEmpty()) {
        footer.append(FeedBlock{1});
        for (const QString& line : document.footerLines)
            footer.append(centered(line));
    }
    sections.append({ReceiptSection::footer, footer});

    Printout printout;
    // The same separator text goes to the assembly step, so separators placed by the template
    // match those inside the sections.
    printout.blocks = assembleSections(orderTemplateBlocks(settings.blocks, billSectionOrder()), sections, s);
    // Added after the assembly, so this feed comes last wherever the template puts the footer.
    if (settings.bottomFeed > 0)
        printout.blocks.append(FeedBlock{settings.bottomFeed});
    printout.openDrawer = document.openDrawer;
    return printout;
}

// Decides which optional facts about the sale reach the paper. An optional row needs its setting
// switched on and, where the value itself is optional, a value present; the table row is printed
// regardless. Tax, payment and modifier data are passed on whole, because buildPrintout applies
// those settings.
Printout buildReceiptDocument(const ReceiptDocumentInput& input,
                              const ReceiptTemplateSettings& settings,
                              const PrintContext& context)
{
    PrintDocument document;
    // Set only when the name has actually been added, so with the name hidden the address is not
    // mistaken for it.
    bool businessNameShown = false;
    if (settings.showBusinessName && present(input.businessName)) {
        document.headerLines.append(*input.businessName);
        businessNameShown = true;
    }
    if (settings.showAddress && present(input.businessAddress))
        document.headerLines.append(*input.businessAddress);
    if (settings.showTaxNo && input.taxNumber && !input.taxNumber->isEmpty())
        document.headerLines.append(*input.taxNumber);

    document.infoRows.append(
        {context.text(QStringLiteral("Masa"), QStringLiteral("Table")), input.tableName});
    if (settings.showTicketNo)
        document.infoRows.append(
            {context.text(QStringLiteral("Adisyon No"), QStringLiteral("Ticket No")), input.ticketNo});
    if (settings.showDate)
        document.infoRows.append(
            {context.text(QStringLiteral("Tarih"), QStringLiteral("Date")), input.dateText});
    if (settings.showWaiter && present(input.waiterName))
        document.infoRows.append(
            {context.text(QStringLiteral("Garson"), QStringLiteral("Waiter")), *input.waiterName});
    // One setting governs the account, phone and delivery address, yet each row still needs its
    // own value.
    if (settings.showCustomer) {
        if (present(input.accountName))
            document.infoRows.append(
                {context.text(QStringLiteral("Cari"), QStringLiteral("Account")), *input.accountName});
        if (present(input.phone))
            document.infoRows.append(
                {context.text(QStringLiteral("Telefon"), QStringLiteral("Phone")), *input.phone});
        if (present(input.deliveryAddress))
            document.infoRows.append(
                {context.text(QStringLiteral("Adres"), QStringLiteral("Address")), *input.deliveryAddress});
    }

    // Footer lines from the settings replace the default thanks and are not added to it. The
    // fiscal note follows in both cases, so the settings cannot remove it.
    document.footerLines =
        settings.footerLines.isEmpty()
            ? QStringList{context.text(QStringLiteral("Bizi tercih ettiğiniz için teşekkürler"),
                                       QStringLiteral("Thank you for choosing us"))}
            : settings.footerLines;
    document.footerLines.append(fiscalNote(context));

    document.title = input.title;
    document.lines = input.lines;
    document.totalsRows = input.totalsRows;
    document.taxRows = input.taxRows;
    document.grandTotal = input.grandTotal;
    document.paymentRows = input.paymentRows;
    document.openDrawer = input.openDrawer;
    return buildPrintout(document, businessNameShown, settings);
}

// Shared by the bill, the Z report and the account statement, so the wording stays the same on all
// three. Upper-casing goes through the context to get the Turkish dotted "İ" right.
QString fiscalNote(const PrintContext& context)
{
    return context.upper(
        context.text(QStringLiteral("Mali değeri yoktur"), QStringLiteral("Not a fiscal receipt")));
}
