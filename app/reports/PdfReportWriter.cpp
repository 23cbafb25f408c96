// The PDF form of the report files (ReportFiles.h).
#include "core/money/MoneyFormatter.h"
#include "reports/ReportFiles.h"
#include "reports/ReportRange.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// Space on each side of a cell's text, in page units; the writer's resolution makes one unit a
// point.
constexpr qreal padding = 5;
const QColor headerFill(238, 238, 238);
const QColor ruleColour(224, 224, 224);
const QColor rangeColour(97, 97, 97);

// Looks for an installed Inter first and registers the two font files only if there is none. The
// result of registering is not looked at; asking for the family again afterwards covers a missing
// file as well as an unreadable one.
bool interAvailable()
{
    const QString family = QStringLiteral("Inter");
    if (QFontDatabase::families().contains(family))
        return true;
    const QDir folder(QStringLiteral("/usr/share/fonts/opentype/inter"));
    // Both weights are registered because headers and titles are bold while cells are regular.
    for (const char* name : {"Inter-Regular.otf", "Inter-Bold.otf"})
        QFontDatabase::addApplicationFont(folder.filePath(QString::fromLatin1(name)));
    return QFontDatabase::families().contains(family);
}

QFont interFont(qreal points, bool bold)
{
    QFont font(QStringLiteral("Inter"));
    font.setPointSizeF(points);
    font.setBold(bold);
    // Inter swaps "-" and "–" between digits for alternate glyphs that a PDF reader cannot map
    // back to text (a copied "-3.50" would read "3.50"); unshaped text keeps the plain glyphs.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Lays the document out page by page; with a painter it also draws, knowing the page count
// from a first run without one.
class PdfLayout
{
public:
    // Starts the first page at once, so pages() is at least 1 even if no table follows. The
    // painter and device are borrowed and must outlive the layout.
    PdfLayout(QPainter* painter,
              QPaintDevice* device,
              QRectF page,
              QString title,
              QString rangeText,
              int pageCount,
              MoneyFormatter money)
        : m_painter(painter)
        , m_device(device)
        , m_page(page)
        , m_title(std::move(title))
        , m_rangeText(std::move(rangeText))
        , m_pageCount(pageCount)
        , m_money(std::move(money))
        , m_body(interFont(9, false))
        , m_bold(interFont(9, true))
    {
        // Rows must end above the footer, which is one line of the 9 point font, with 8 units of
        // space between.
        m_bodyBottom = m_page.bottom() - metrics(interFont(9, false)).height() - 8;
        startPage();
    }

    // Needs at least one row, because the first one is measured before anything is drawn; the
    // callers skip empty tables. The writer is used only to add pages in the drawing run.
    void table(const ExportTable& table, QPdfWriter* writer)
    {
        const QList<qreal> widths = columnWidths(table);
        const QFontMetricsF titleMetrics = metrics(interFont(13, true));
        const QStringList header = table.headers;
        const qreal headerHeight = rowHeight(header, widths, m_bold);
        const qreal firstRow = rowHeight(cellTexts(table.rows.first()), widths, m_body);
        // Keeps the title, the header and the first row together, so a title never stands alone at
        // the foot of a page. On a page without a table yet, a break would only leave a blank page
        // behind, hence the m_pageEmpty check.
        if (m_y + titleMetrics.height() + 6 + headerHeight + firstRow > m_bodyBottom && !m_pageEmpty)
            newPage(writer);
        drawText(QRectF(m_page.left(), m_y, m_page.width(), titleMetrics.height()), table.title,
                 interFont(13, true), Qt::AlignLeft | Qt::AlignTop, Qt::black);
        m_y += titleMetrics.height() + 6;
        drawRow(header, widths, true, headerHeight);
        for (qsizetype i = 0; i < table.rows.size(); ++i) {
            const QStringList cells = cellTexts(table.rows[i]);
            const qreal height = rowHeight(cells, widths, m_body);
            // A row is moved whole and not split. The header is repeated first, and since drawRow
            // moves m_y down, the row lands beneath it.
            if (m_y + height > m_bodyBottom) {
                newPage(writer);
                drawRow(header, widths, true, headerHeight);
            }
            // Lines go between rows only; above the first one the header's fill already marks the
            // edge.
            if (i > 0)
                rule();
            drawRow(cells, widths, false, height);
        }
        // Leaves a gap before the next table. The flag is cleared only here, because a page break
        // inside the table sets it again.
        m_y += 16;
        m_pageEmpty = false;
    }

    [[nodiscard]] int pages() const { return m_pageNumber; }

private:
    void startPage()
    {
        // Counted before the footer is drawn, so the first page reads 1.
        ++m_pageNumber;
        qreal y = m_page.top();
        const QFontMetricsF titleMetrics = metrics(interFont(18, true));
        drawText(QRectF(m_page.left(), y, m_page.width(), titleMetrics.height()), m_title,
                 interFont(18, true), Qt::AlignLeft | Qt::AlignTop, Qt::black);
        y += titleMetrics.height();
        const QFontMetricsF rangeMetrics = metrics(interFont(10, false));
        drawText(QRectF(m_page.left(), y, m_page.width(), rangeMetrics.height()), m_rangeText,
                 interFont(10, false), Qt::AlignLeft | Qt::AlignTop, rangeColour);
        m_y = y + rangeMetrics.height() + 12;
        const QFontMetricsF footMetrics = metrics(interFont(9, false));
        drawText(QRectF(m_page.left(), m_page.bottom() - footMetrics.height(), m_page.width(),
                        footMetrics.height()),
                 QString::number(m_pageNumber) + QStringLiteral(" / ") + QString::number(m_pageCount),
                 interFont(9, false), Qt::AlignRight | Qt::AlignBottom, Qt::black);
        m_pageEmpty = true;
    }

    // The counting run only advances the layout's own page number; adding real pages then would
    // put blank ones into the file. Both runs go through startPage, which keeps their counts
    // equal.
    void newPage(QPdfWriter* writer)
    {
        if (m_painter)
            writer->newPage();
        startPage();
    }

    // Measuring and drawing both take their strings from here, so a width or height belongs to
    // exactly the text that is drawn, with money already formatted.
    [[nodiscard]] QStringList cellTexts(const QList<ExportCell>& row) const
    {
        QStringList texts;
        for (const ExportCell& cell : row) {
            switch (cell.kind) {
            case ExportCell::Kind::text:
                texts.append(cell.text);
                break;
            case ExportCell::Kind::money:
                texts.append(m_money.formatMoney(Money(cell.number)));
                break;
            case ExportCell::Kind::integer:
                texts.append(QString::number(cell.number));
                break;
            }
        }
        return texts;
    }

    // The columns follow their content and together fill the width.
    [[nodiscard]] QList<qreal> columnWidths(const ExportTable& table) const
    {
        const QFontMetricsF bold = metrics(m_bold);
        const QFontMetricsF body = metrics(m_body);
        QList<qreal> widths;
        // A column starts as wide as its bold header and grows to its widest cell. The extra unit
        // keeps the text from filling the column exactly, where rounding could make it wrap.
        for (const QString& header : table.headers)
            widths.append(bold.horizontalAdvance(header) + 2 * padding + 1);
        for (const QList<ExportCell>& row : table.rows) {
            const QStringList texts = cellTexts(row);
            for (qsizetype i = 0; i < texts.size() && i < widths.size(); ++i)
                widths[i] = std::max(widths[i], body.horizontalAdvance(texts[i]) + 2 * padding + 1);
        }
        qreal total = 0;
        for (qreal width : widths)
            total += width;
        // Scales all columns by one factor. On a page 400 wide, widths of 100, 50 and 50 become
        // 200, 100 and 100, while 200 and 600 shrink to 100 and 300 and their longer texts wrap.
        // The lower bound of 1 avoids dividing by zero.
        for (qreal& width : widths)
            width *= m_page.width() / std::max<qreal>(total, 1);
        return widths;
    }

    // The tallest wrapped cell decides the height. The width and the wrap flags must match those
    // in drawRow and drawText, or text would be cut off or leave gaps.
    [[nodiscard]] qreal rowHeight(const QStringList& cells, const QList<qreal>& widths, const QFont& font)
    {
        const QFontMetricsF measure = metrics(font);
        qreal height = measure.height();
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
            // The huge height leaves wrapping unlimited downwards, and the minimum width of 1
            // keeps the rectangle valid for a very narrow column.
            const QRectF bounds =
                measure.boundingRect(QRectF(0, 0, std::max<qreal>(widths[i] - 2 * padding, 1), 1e6),
                                     Qt::TextWordWrap | Qt::TextWrapAnywhere, cells[i]);
            height = std::max(height, bounds.height());
        }
        return height + 2 * padding;
    }

    // Moves m_y down by the row's height even without a painter; the counting run depends on that
    // to break pages at the same places.
    void drawRow(const QStringList& cells, const QList<qreal>& widths, bool header, qreal height)
    {
        if (m_painter && header)
            m_painter->fillRect(QRectF(m_page.left(), m_y, m_page.width(), height), headerFill);
        qreal x = m_page.left();
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
            // The first column holds names and reads from the left, with its header centred. The
            // others are right-aligned in header and cells alike, so figures line up at their
            // ends.
            const Qt::Alignment align =
                i == 0 ? (header ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop)
                       : Qt::AlignRight | Qt::AlignTop;
            drawText(QRectF(x + padding, m_y + padding, widths[i] - 2 * padding, height - 2 * padding),
                     cells[i], header ? m_bold : m_body, align, Qt::black, true);
            x += widths[i];
        }
        m_y += height;
    }

    void rule()
    {
        if (!m_painter)
            return;
        m_painter->setPen(QPen(ruleColour, 0.5));
        m_painter->drawLine(QPointF(m_page.left(), m_y), QPointF(m_page.right(), m_y));
    }

    void drawText(const QRectF& rect,
                  const QString& text,
                  const QFont& font,
                  Qt::Alignment align,
                  const QColor& colour,
                  bool wrap = false)
    {
        // Makes the counting run silent: callers still do all their measuring and only the output
        // is left out.
        if (!m_painter)
            return;
        m_painter->setFont(font);
        m_painter->setPen(colour);
        m_painter->drawText(rect, int(align) | (wrap ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0), text);
    }

    // Measured on the PDF's own resolution, not the screen's.
    [[nodiscard]] QFontMetricsF metrics(const QFont& font) const { return QFontMetricsF(font, m_device); }

    // Null in the counting run.
    QPainter* m_painter;
    // Used for measuring in both runs, so text has the same size with and without a painter.
    QPaintDevice* m_device;
    QRectF m_page;
    QString m_title;
    QString m_rangeText;
    // Total for the footer; the counting run passes 0, which is never drawn.
    int m_pageCount;
    MoneyFormatter m_money;
    QFont m_body;
    QFont m_bold;
    qreal m_bodyBottom = 0;
    // Top of the next thing to be placed, measured from the page's top.
    qreal m_y = 0;
    int m_pageNumber = 0;
    bool m_pageEmpty = true;
};

} // namespace

Result<QString> writeReportPdf(const QString& folder,
                               AppLanguage language,
                               const SummaryRange& range,
                               const QList<ExportTable>& tables,
                               const QString& title)
{
    // Checked before the folder is touched, so a missing font leaves no folder or file behind.
    if (!interAvailable())
        return UserError{QStringLiteral("EXPORT_FONT"), QStringLiteral("Inter yazı tipi bulunamadı"),
                         QStringLiteral("The Inter font is missing")};
    if (Result<void> ready = prepareReportsFolder(folder); !ready)
        return ready.error();
    const QString path = reportFilePath(folder, range, QStringLiteral("pdf"));
    // Writes to a temporary file and replaces the target only on commit, so a failed export leaves
    // an earlier report of the same name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return UserError{QStringLiteral("EXPORT_WRITE"),
                         QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, file.errorString()),
                         QStringLiteral("The file cannot be written: %1 (%2)").arg(path, file.errorString())};
    QPdfWriter writer(&file);
    writer.setResolution(72); // one unit is one point
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(32, 32, 32, 32), QPageLayout::Point));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Brevano"));
    // The painter's origin is the corner inside the margins, so the rectangle starts at 0,0 and
    // takes only the size of the printable area: for A4, 595 × 842 less 32 on each side is 531 ×
    // 778.
    const QRectF page(QPointF(0, 0), writer.pageLayout().paintRect(QPageLayout::Point).size());
    const QLocale locale = language == AppLanguage::tr ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                                       : QLocale(QLocale::English, QLocale::UnitedStates);
    const MoneyFormatter money = MoneyFormatter::forLocale(locale);
    const QString rangeText = rangeLabel(range, language);

    // The footer shows "1 / 3" from the first page on, so the total must be known before drawing
    // starts. This run comes after the resolution and page layout are set, because its
    // measurements depend on them.
    PdfLayout counting(nullptr, &writer, page, title, rangeText, 0, money);
    for (const ExportTable& table : tables) {
        if (!table.rows.isEmpty())
            counting.table(table, &writer);
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        return UserError{QStringLiteral("EXPORT_WRITE"), QStringLiteral("PDF başlatılamadı: ") + path,
                         QStringLiteral("The PDF cannot be started: ") + path};
    }
    PdfLayout drawing(&painter, &writer, page, title, rangeText, counting.pages(), money);
    for (const ExportTable& table : tables) {
        // The same test as in the counting run; if they differed, the total in the footer would be
        // wrong.
        if (!table.rows.isEmpty())
            drawing.table(table, &writer);
    }
    // Ending the painter finishes the PDF's data, so it has to come before the commit.
    painter.end();
    // A write error during drawing also surfaces here, since the commit fails after one.
    if (!file.commit())
        return UserError{QStringLiteral("EXPORT_WRITE"),
                         QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, file.errorString()),
                         QStringLiteral("The file cannot be written: %1 (%2)").arg(path, file.errorString())};
    return path;
}
