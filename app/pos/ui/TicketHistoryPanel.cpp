/*
 * Reads a ticket's events with the names of their users and paints them as one timeline. The list
 * watches both tables; each result goes to show(), which turns the entries into rows and replaces
 * the Timeline, or sets an EmptyState in a layout when there are none. The Timeline places its
 * rows only when a height, a keyed region or a paint asks for a width, and all three go through
 * layRows(), whose caches they share. showTicketHistory() puts the list into a dialog.
 */
#include "pos/ui/TicketHistoryPanel.h"

#include "core/money/MoneyFormatter.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/RowCursor.h"
#include "data/Statement.h"
#include "data/StatementKey.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/UsersTable.h"
#include "pos/TicketEventText.h"
#include "pos/TicketEventType.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/KeyedRegions.h"
#include "shell/ui/ShapedLine.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

// `userName` stays empty when the event has no user or the join finds no row for it.
struct TicketHistoryList::Entry
{
    TicketEvent event;
    std::optional<QString> userName;
};

namespace {

// A type code the enum doesn't know still gets a mark, the inbox, so its entry is shown like the
// others. The switch has no default, which lets a compiler warn when a new enumerator isn't
// handled.
AppIcon eventIcon(const QString& type)
{
    const std::optional<TicketEventType> known = enumByCodeOrNull<TicketEventType>(type);
    if (!known)
        return AppIcon::inbox;
    switch (*known) {
    case TicketEventType::opened:
        return AppIcon::add;
    case TicketEventType::sentToKitchen:
        return AppIcon::fastfood;
    case TicketEventType::billRequested:
    case TicketEventType::billCancelled:
        return AppIcon::reports;
    case TicketEventType::payment:
        return AppIcon::wallet;
    case TicketEventType::tableMoved:
    case TicketEventType::itemsMovedOut:
    case TicketEventType::itemsMovedIn:
        return AppIcon::chevronRight;
    case TicketEventType::mergedInto:
    case TicketEventType::mergedFrom:
        return AppIcon::tables;
    case TicketEventType::itemVoid:
    case TicketEventType::itemWaste:
        return AppIcon::deleteBin;
    case TicketEventType::itemGift:
        return AppIcon::dessert;
    case TicketEventType::closed:
        return AppIcon::check;
    case TicketEventType::cancelled:
        return AppIcon::close;
    // Both leave the switch for the person icon returned below it.
    case TicketEventType::customerSet:
    case TicketEventType::customerCleared:
        break;
    }
    return AppIcon::person;
}

// The ticket's live events in order with the names of the users who caused them: only the columns
// the entries show (a history page reads every event of the ticket; its other columns are the
// sync envelope's).
const int historyReadScope = 0;

QList<TicketHistoryList::Entry> readTicketHistory(Connection& connection, const QString& ticketId)
{
    // The key is the address of `historyReadScope`, not its value. The SQL has no varying part,
    // since the ticket id is bound below, so one statement serves every ticket. Events with the
    // same `created_at` are ordered by id, which keeps their order the same from read to read.
    Statement& statement = connection.cachedStatement(StatementKey{&historyReadScope, nullptr, 0, 0}, [] {
        return QStringLiteral(
            "SELECT e.type, e.user_id, e.payload_json, e.created_at, u.name FROM ticket_events e "
            "LEFT JOIN users u ON u.id = e.user_id WHERE e.ticket_id = ? AND e.deleted_at IS NULL "
            "ORDER BY e.created_at, e.id");
    });
    statement.bindText(1, ticketId);
    QList<TicketHistoryList::Entry> entries;
    connection.forEachRow(statement, [&entries](const RowCursor& row) {
        TicketHistoryList::Entry entry;
        // Column numbers start at 0 and follow the SELECT list, while the bound parameter above
        // starts at 1; a change to the list must be made here too.
        entry.event.type = row.text(0);
        if (!row.isNull(1))
            entry.event.userId = row.text(1);
        if (!row.isNull(2))
            entry.event.payloadJson = row.text(2);
        entry.event.createdAt = row.integer(3);
        if (!row.isNull(4))
            entry.userName = row.text(4);
        entries.append(std::move(entry));
    });
    return entries;
}

// The mark is 28 wide and drawn at x = 2, which leaves 2 on either side; sentences start at 32 +
// 12 = 44.
constexpr int markWidth = 32;
constexpr int gap = 12;
constexpr int minRowHeight = 44;

// show() fills the icon and the two texts; layRows() fills the positions, which hold only for the
// width laid last.
struct TimelineRow
{
    AppIcon icon = AppIcon::inbox;
    QString text;
    QString meta;
    int top = 0;
    int height = 0;
    QRect textRect;
    QRect metaRect;
};

// The sentences broken into lines at one width. Shaping a sentence is the dear part: each is
// shaped once per width here and drawn from the same layout.
struct TimelineLines
{
    // -1 means never filled. Text widths are at least 1, so an unfilled slot never matches a
    // lookup.
    int width = -1;
    // One layout and one height per row, at the row's index. The pointers are shared because rows
    // with equal sentences, and both kept widths, may use the same layout.
    std::vector<std::shared_ptr<QTextLayout>> texts;
    std::vector<int> heights;
};

// Lays `text` out in lines `width` wide as word-wrapped text is drawn (lines apart by the
// font's leading).
std::shared_ptr<QTextLayout> wrappedTimelineText(const QString& text,
                                                 const QFont& font,
                                                 int width,
                                                 int* height)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    // QTextLayout otherwise drops most of its shaping after endLayout() and would have to do it
    // again at each draw.
    layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Leading goes between lines, not above the first: two lines of 18 with a leading of 2 sit
        // at 0 and 20 and give a height of 38.
        if (y > 0)
            y += leading;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    *height = int(std::ceil(y));
    return layout;
}

// An entry's mark: the icon on a filled circle.
QPixmap timelineMark(AppIcon icon, const AppTheme& theme, qreal ratio)
{
    // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 it holds 56 x
    // 56 pixels and the circle is still drawn as 28 x 28.
    QPixmap mark(QSize(28, 28) * ratio);
    mark.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so the corners outside the circle must be cleared
    // first.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primaryContainer());
    painter.drawEllipse(QRectF(0, 0, 28, 28));
    // A 16 icon at 6 is centred in the circle: 6 + 16 + 6 = 28.
    painter.drawPixmap(6, 6, iconPixmap(icon, theme.primary(), 16, ratio));
    return mark;
}

} // namespace

// The entries, painted by the list itself: a history can be long, and a row of widgets per entry
// costs more in layout (every wrapped label asked its height many times) than the reads behind it.
class TicketHistoryList::Timeline
{
public:
    explicit Timeline(QList<TimelineRow> rows)
        : m_rows(std::move(rows))
    {
    }

    [[nodiscard]] const QList<TimelineRow>& rows() const { return m_rows; }
    [[nodiscard]] int heightForWidth(int width) const
    {
        layRows(width);
        return m_rows.isEmpty() ? 0 : m_rows.constLast().top + m_rows.constLast().height;
    }
    // The rest of the key after the prefix is the row index: "history-text-3" gives the sentence
    // of the fourth entry. An unknown prefix, a rest that isn't a number or an index outside the
    // rows gives nullopt.
    [[nodiscard]] std::optional<QRect> keyedRegion(const QString& key, int width) const
    {
        for (const auto& [prefix, text] : {std::pair{QStringLiteral("history-text-"), true},
                                           std::pair{QStringLiteral("history-meta-"), false}}) {
            if (!key.startsWith(prefix))
                continue;
            bool ok = false;
            const qsizetype index = QStringView(key).mid(prefix.size()).toInt(&ok);
            if (!ok || index < 0 || index >= m_rows.size())
                return std::nullopt;
            // Rows may be unplaced or placed for another width, so they are laid before a
            // rectangle is read.
            layRows(width);
            return text ? m_rows[index].textRect : m_rows[index].metaRect;
        }
        return std::nullopt;
    }

    // Paints the entries in `dirty` at the list's width.
    void paint(QWidget& list, const QRect& dirty) const
    {
        // Must come before the loop, since it sets the tops and rectangles read there. The
        // reference points into the cache: laying another width while it is in use could replace
        // its layouts.
        const TimelineLines& lines = layRows(list.width());
        const AppTheme theme = AppTheme::of(&list);
        const QColor muted = AppColors::of(&list).muted;
        QPainter painter(&list);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont metaFace = textFont(TextStyle::bodySmall);
        QHash<int, QPixmap> marks;
        const std::vector<QStaticText>& metaLines = shapedMetaLines(metaFace);
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const TimelineRow& row = m_rows[i];
            if (row.top > dirty.bottom() || row.top + row.height < dirty.top())
                continue;
            // The line is centred under the mark (2 + 14 = 16, so 15 to 17) and runs from the
            // circle's foot to the next row's top; the last entry has none.
            if (i + 1 < m_rows.size())
                painter.fillRect(QRectF(15, row.top + 28, 2, row.height - 28), theme.outlineVariant());
            // Entries share a few marks: each is drawn once per paint and copied.
            auto mark = marks.constFind(int(row.icon));
            if (mark == marks.cend())
                mark = marks.insert(int(row.icon), timelineMark(row.icon, theme, list.devicePixelRatioF()));
            painter.drawPixmap(2, row.top, *mark);
            painter.setPen(theme.onSurface());
            // Line positions inside a layout start at 0, so one layout can be drawn at the place
            // of every row that shares it.
            lines.texts[std::size_t(i)]->draw(&painter, row.textRect.topLeft());
            painter.setPen(muted);
            painter.setFont(metaFace);
            drawShapedLine(painter, metaLines[std::size_t(i)], row.metaRect);
        }
    }

private:
    // Places each entry's sentence and meta line at this width. The layout asks for a few widths
    // in turn (the size hint's and the one given): the lines of the last two are kept.
    const TimelineLines& layRows(int width) const
    {
        const int textLeft = markWidth + gap;
        // Kept at 1 or more for a list narrower than the mark column. A list 320 wide leaves 320 -
        // 44 = 276 for the text.
        const int textWidth = std::max(1, width - textLeft);
        auto laid = std::find_if(m_lines.begin(), m_lines.end(), [textWidth](const TimelineLines& lines) {
            return lines.width == textWidth;
        });
        if (laid == m_lines.end()) {
            // A miss fills the first slot while it is unused, and after that the slot not used
            // last. Text widths 276, 300 and 350 asked in turn go to slots 0, 1 and 0; had 276
            // been asked again before 350, slot 1 would be replaced instead.
            laid = m_lines[0].width < 0 || m_linesNewest == 1 ? m_lines.begin() : m_lines.begin() + 1;
            // A sentence on one line that fits the new width too is not shaped again.
            const TimelineLines& other = laid == m_lines.begin() ? m_lines[1] : m_lines[0];
            const bool otherFits = other.width >= 0 && other.texts.size() == std::size_t(m_rows.size());
            laid->width = textWidth;
            laid->texts.clear();
            laid->heights.clear();
            const QFont textFace = textFont(TextStyle::bodyMedium);
            // Entries often say the same ("Bill requested"): one layout serves every row with
            // that sentence.
            QHash<QString, std::size_t> firstWithText;
            for (qsizetype i = 0; i < m_rows.size(); ++i) {
                // Each row appends exactly one layout and one height, so the stored position is
                // also the index of the first row with this sentence.
                const auto same = firstWithText.constFind(m_rows[i].text);
                if (same != firstWithText.cend()) {
                    laid->texts.push_back(laid->texts[*same]);
                    laid->heights.push_back(laid->heights[*same]);
                    continue;
                }
                firstWithText.insert(m_rows[i].text, laid->texts.size());
                if (otherFits) {
                    const std::shared_ptr<QTextLayout>& known = other.texts[std::size_t(i)];
                    if (known->lineCount() == 1 && known->lineAt(0).naturalTextWidth() <= textWidth) {
                        laid->texts.push_back(known);
                        laid->heights.push_back(other.heights[std::size_t(i)]);
                        continue;
                    }
                }
                int height = 0;
                laid->texts.push_back(wrappedTimelineText(m_rows[i].text, textFace, textWidth, &height));
                laid->heights.push_back(height);
            }
        }
        // A hit counts as use as well, which keeps the widths asked in turn from pushing each
        // other out.
        m_linesNewest = int(laid - m_lines.begin());
        // The rows hold the positions of one width only. Switching between the two kept widths
        // places them again, but without shaping a sentence.
        if (m_rowsWidth == textWidth)
            return *laid;
        m_rowsWidth = textWidth;
        const int metaHeight = QFontMetrics(textFont(TextStyle::bodySmall)).height();
        int top = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            TimelineRow& row = m_rows[i];
            row.top = top;
            row.textRect = QRect(textLeft, top + 4, textWidth, laid->heights[std::size_t(i)]);
            row.metaRect = QRect(textLeft, row.textRect.bottom() + 1 + 2, textWidth, metaHeight);
            row.height = std::max(minRowHeight, row.metaRect.bottom() + 1 + 12 - top);
            top += row.height;
        }
        return *laid;
    }

    // Each entry's meta line shaped once (entries of the same minute and user share one).
    const std::vector<QStaticText>& shapedMetaLines(const QFont& font) const
    {
        // The size tells whether the lines were shaped: rows are neither added nor removed after
        // construction. Copies of a QStaticText share their data.
        if (m_metaLines.size() != std::size_t(m_rows.size())) {
            m_metaLines.clear();
            m_metaLines.reserve(std::size_t(m_rows.size()));
            QHash<QString, QStaticText> shaped;
            for (const TimelineRow& row : m_rows) {
                auto line = shaped.constFind(row.meta);
                if (line == shaped.cend())
                    line = shaped.insert(row.meta, shapedLine(row.meta, font));
                m_metaLines.push_back(*line);
            }
        }
        return m_metaLines;
    }

    // Mutable because const queries such as heightForWidth() place the rows. Icons and texts never
    // change here; new entries come with a new Timeline, whose caches start empty.
    mutable QList<TimelineRow> m_rows;
    mutable std::vector<QStaticText> m_metaLines;
    mutable std::array<TimelineLines, 2> m_lines;
    mutable int m_linesNewest = 0;
    // The text width the rows are placed for, not the list's width; -1 before the first layout.
    mutable int m_rowsWidth = -1;
};

TicketHistoryList::TicketHistoryList(AppDatabase& database, QString ticketId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ticket-history"));
    AppDatabase& db = database;
    // Users are watched as well, so a changed name reaches the entries already shown. The reader
    // holds its own copy of the ticket id and doesn't touch the widget.
    db.watch(
        {db.ticketEvents(), db.users()},
        [ticketId](Connection& connection) { return readTicketHistory(connection, ticketId); }, this,
        [this](const QList<Entry>& entries) { show(entries); });
}

// Defined here because the unique_ptr needs the complete Timeline to delete it.
TicketHistoryList::~TicketHistoryList() = default;

void TicketHistoryList::show(const QList<Entry>& entries)
{
    // The layout stays once it has been made, as a widget takes only one; just its content is
    // removed before either kind of view is set up.
    if (m_column)
        clearLayout(m_column);
    m_timeline.reset();
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (entries.isEmpty()) {
        if (!m_column) {
            m_column = new QVBoxLayout(this);
            m_column->setContentsMargins(0, 0, 0, 0);
            m_column->setSpacing(0);
        }
        m_column->addWidget(new EmptyState(
            AppIcon::inbox, l10n.pick(QStringLiteral("Henüz kayıt yok"), QStringLiteral("No entries yet")),
            std::nullopt, nullptr, this));
        updateGeometry();
        update();
        emit shown(0);
        return;
    }
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    // One zone for every entry: converting through local time asks the C library to look at the
    // zone file again each time.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QLocale locale = l10n.locale();
    // Entries of one minute share its "HH:mm": a zone changes its offset only on a whole minute.
    QHash<qint64, QString> clockOfMinute;
    QList<TimelineRow> rows;
    rows.reserve(entries.size());
    for (const Entry& entry : entries) {
        TimelineRow row;
        row.icon = eventIcon(entry.event.type);
        row.text = describeTicketEvent(entry.event, l10n.isTurkish(), money);
        const qint64 at = entry.event.createdAt;
        // Rounds down before 1970 too, where plain division rounds towards zero: -1 gives -60000 /
        // 60000 = -1, not 0, so it doesn't share the minute of time 0.
        const qint64 minute = (at >= 0 ? at : at - 59999) / 60000;
        auto clock = clockOfMinute.constFind(minute);
        if (clock == clockOfMinute.cend())
            clock =
                clockOfMinute.insert(minute, locale.toString(QDateTime::fromMSecsSinceEpoch(at, zone).time(),
                                                             QStringLiteral("HH:mm")));
        // An entry without a user name shows the time alone, with no separator.
        row.meta = *clock;
        if (entry.userName)
            row.meta += QStringLiteral(" · ") + *entry.userName;
        rows.append(std::move(row));
    }
    m_timeline = std::make_unique<Timeline>(std::move(rows));
    updateGeometry();
    update();
    // Sent last, when entryCount() and the entry texts already answer for the new rows.
    emit shown(int(entries.size()));
}

// Without a timeline the base class answers, from the layout holding the empty state if there is
// one; the size methods below do the same.
bool TicketHistoryList::hasHeightForWidth() const { return m_timeline || QWidget::hasHeightForWidth(); }

int TicketHistoryList::heightForWidth(int width) const
{
    return m_timeline ? m_timeline->heightForWidth(width) : QWidget::heightForWidth(width);
}

QSize TicketHistoryList::sizeHint() const
{
    // The hint lays the rows out at 320, often a different width from the real one, which is why
    // layRows() keeps two.
    return m_timeline ? QSize(320, m_timeline->heightForWidth(320)) : QWidget::sizeHint();
}

std::optional<QRect> TicketHistoryList::keyedRegion(const QString& key) const
{
    return m_timeline ? m_timeline->keyedRegion(key, width()) : std::nullopt;
}

void TicketHistoryList::paintEvent(QPaintEvent* event)
{
    if (m_timeline)
        m_timeline->paint(*this, event->rect());
}

qsizetype TicketHistoryList::entryCount() const { return m_timeline ? m_timeline->rows().size() : 0; }

QString TicketHistoryList::entryText(qsizetype index) const
{
    // An index outside the rows gives an empty string, as value() then returns a default row.
    return m_timeline ? m_timeline->rows().value(index).text : QString();
}

QString TicketHistoryList::entryMeta(qsizetype index) const
{
    return m_timeline ? m_timeline->rows().value(index).meta : QString();
}

// The ticket id is taken by value because the coroutine may be suspended longer than a caller's
// string lives. The database is only referred to and must outlast the panel.
QCoro::Task<void> showTicketHistory(QWidget* context, AppDatabase& database, QString ticketId)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Adisyon Geçmişi"), QStringLiteral("Ticket History"));
    options.objectName = QStringLiteral("ticket-history-panel");
    options.hideFooter = true;
    AppDatabase* db = &database;
    options.body = [db, ticketId](QWidget* parent) -> QWidget* {
        return new TicketHistoryList(*db, ticketId, parent);
    };
    co_await showAppDialog(context, std::move(options));
}
