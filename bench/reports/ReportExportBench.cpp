// The report files of a year of sales against writing the same rows with the writers directly.
// The summary of a busy year (120 000 tickets) holds 365 days, 200 products, 30 categories,
// 12 waiters, 6 platforms and 6 000 correction lines; the export builds its nine tables from it and
// writes them as a paginated A4 PDF and as an Excel workbook. The baselines write the same cells:
// QPdfWriter drawing each cell's text in a plain grid with page breaks, libxlsxwriter writing each
// cell. Each pair takes turns, five rounds; the medians and their ratio are printed.
#include "reports/ExportTables.h"
#include "reports/ReportFiles.h"
#include "reports/ReportRange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <xlsxwriter.h>

namespace {

// An odd count, so that median has one middle value to return.
constexpr int rounds = 5;

// The lists are tied together by index: correction line a names product a % 200 and user a % 12,
// both present in the lists built here. The headline figures are set directly, not summed from the
// lists, so changing a list leaves them as they are.
SalesSummary yearSummary()
{
    SalesSummary s;
    s.revenue = Money(480'000'000);
    s.tickets = 120'000;
    s.guests = 310'000;
    // The four channels' 200, 80, 30 and 19 tickets make 329 a day, close to 120 000 / 365. The
    // date is stepped before it becomes a timestamp, so a clock change in the local time zone does
    // not shift the later days.
    for (int d = 0; d < 365; ++d)
        s.days.append({QDate(2026, 1, 1).addDays(d).startOfDay().toMSecsSinceEpoch(),
                       {ChannelTotals{200, Money(900'000)}, ChannelTotals{80, Money(200'000)},
                        ChannelTotals{30, Money(90'000)}, ChannelTotals{19, Money(60'000)}},
                       20,
                       1});
    // Both figures fall as p rises, so the products arrive in descending order: 3 000 000 and 1
    // 000 000 for the first, 2 801 000 and 999 801 for the last.
    for (int p = 0; p < 200; ++p)
        s.products.append(
            {QStringLiteral("Ürün %1").arg(p), Quantity(1000 * (3000 - p)), Money(1'000'000 - p)});
    for (int c = 0; c < 30; ++c)
        s.categories.append(
            {QStringLiteral("Kategori %1").arg(c), Quantity(20'000'000), Money(10'000'000 - c)});
    for (int a = 0; a < 6000; ++a)
        s.adjustmentLines.append({QStringLiteral("VOID"), QStringLiteral("Ürün %1").arg(a % 200),
                                  Quantity(1000), Money(2500), a, QStringLiteral("u%1").arg(a % 12),
                                  std::nullopt});
    // The LL makes the last product 64-bit: 10 000 * 2 700 000 is 27 000 000 000, beyond a 32-bit
    // int.
    for (int w = 0; w < 12; ++w)
        s.waiters.append(
            {QStringLiteral("u%1").arg(w), 10'000, 25'000, Money(40'000'000), 500, 10'000LL * 2'700'000});
    for (int p = 0; p < 6; ++p)
        s.platforms.append({QStringLiteral("Platform %1").arg(p), 1200, 40, 1160, Money(5'000'000)});
    s.paymentsByMethod = {{QStringLiteral("cash"), Money(200'000'000)},
                          {QStringLiteral("card"), Money(280'000'000)}};
    return s;
}

QStringList cellTexts(const QList<ExportCell>& row)
{
    QStringList texts;
    for (const ExportCell& cell : row)
        texts.append(cell.kind == ExportCell::Kind::text ? cell.text : QString::number(cell.number));
    return texts;
}

void directPdf(const QString& path, const QList<ExportTable>& tables)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one unit is one point, so the font size, the 10 units of row padding and
    // the page share a scale.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Declared after the writer, so it is destroyed first and finishes the document while the
    // writer still exists.
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Inter"), 9));
    const QRectF page(0, 0, painter.device()->width(), painter.device()->height());
    // Carried from table to table: the next one continues on the page where the last ended.
    qreal y = 0;
    const qreal line = QFontMetricsF(painter.font()).height() + 10;
    for (const ExportTable& table : tables) {
        for (const QList<ExportCell>& row : table.rows) {
            if (y + line > page.height()) {
                writer.newPage();
                y = 0;
            }
            const QStringList texts = cellTexts(row);
            // Columns are equal within a row: 4 cells on a page 500 units wide get 125 each. The 1
            // keeps an empty row from dividing by zero; it draws nothing but still takes a line.
            const qreal width = page.width() / std::max<qsizetype>(texts.size(), 1);
            for (qsizetype c = 0; c < texts.size(); ++c)
                painter.drawText(QRectF(c * width, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                                 texts[c]);
            y += line;
        }
    }
}

void directXlsx(const QString& path, const QList<ExportTable>& tables)
{
    lxw_workbook* workbook = workbook_new(path.toUtf8().constData());
    int n = 0;
    for (const ExportTable& table : tables) {
        // Sheet names must be unique in a workbook, hence s0, s1 and so on. The UTF-8 temporary
        // lives until the call has returned.
        lxw_worksheet* sheet =
            workbook_add_worksheet(workbook, QStringLiteral("s%1").arg(n++).toUtf8().constData());
        lxw_row_t r = 0;
        for (const QList<ExportCell>& row : table.rows) {
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (row[c].kind == ExportCell::Kind::text)
                    worksheet_write_string(sheet, r, lxw_col_t(c), row[c].text.toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(sheet, r, lxw_col_t(c), double(row[c].number), nullptr);
            }
            ++r;
        }
    }
    // Produces the file at path and frees the workbook with its sheets, so no sheet pointer may be
    // used after it.
    workbook_close(workbook);
}

// Takes a copy, so sorting leaves the caller's vector in round order. It needs at least one value;
// five give index 2, and an even count would give the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const SalesSummary summary = yearSummary();
    NameLookup names;
    const SummaryRange range = dateRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
    std::vector<double> pdf, pdfDirect, xlsx, xlsxDirect;
    for (int round = 0; round < rounds; ++round) {
        // The tables are built inside the timed work on both sides of each pair, so moving the
        // build out of one side would skew the ratio. A failed export is reported on stderr, and
        // its time still counts.
        pdf.push_back(timed([&] {
            const QList<ExportTable> tables = buildExportTables(summary, names, AppLanguage::tr);
            if (!writeReportPdf(dir.filePath(QStringLiteral("ours")), AppLanguage::tr, range, tables,
                                QStringLiteral("Satış Raporu"))
                     .ok())
                std::fprintf(stderr, "the PDF export failed\n");
        }));
        pdfDirect.push_back(timed([&] {
            directPdf(dir.filePath(QStringLiteral("direct.pdf")),
                      buildExportTables(summary, names, AppLanguage::tr));
        }));
        xlsx.push_back(timed([&] {
            const QList<ExportTable> tables = buildExportTables(summary, names, AppLanguage::tr);
            if (!writeReportXlsx(dir.filePath(QStringLiteral("ours")), range, tables).ok())
                std::fprintf(stderr, "the Excel export failed\n");
        }));
        xlsxDirect.push_back(timed([&] {
            directXlsx(dir.filePath(QStringLiteral("direct.xlsx")),
                       buildExportTables(summary, names, AppLanguage::tr));
        }));
    }
    // The ratio divides one median by the other: 300 ms against 240 ms prints 1.25. The target is
    // text only; the exit code does not depend on it.
    std::printf("PDF export of a year:   %8.1f ms, direct QPdfWriter %8.1f ms, ratio %.2f (target <= 1.5)\n",
                median(pdf), median(pdfDirect), median(pdf) / median(pdfDirect));
    std::printf(
        "Excel export of a year: %8.1f ms, direct libxlsxwriter %6.1f ms, ratio %.2f (target <= 1.5)\n",
        median(xlsx), median(xlsxDirect), median(xlsx) / median(xlsxDirect));
    return 0;
}
