#include "pos/ui/TicketHistoryPanel.h"

#include "core/money/MoneyFormatter.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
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
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

struct TicketHistoryList::Entry
{
    TicketEvent event;
    std::optional<QString> userName;
};

namespace {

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
    case TicketEventType::customerSet:
    case TicketEventType::customerCleared:
        break;
    }
    return AppIcon::person;
}

constexpr int markWidth = 32;
constexpr int gap = 12;
constexpr int minRowHeight = 44;

QRect wrappedRect(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
}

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

// The entries painted in one widget: a history can be long, and a row of widgets per entry costs
// more in layout (every wrapped label asked its height many times) than the reads behind it.
class TimelineView final : public QWidget, public KeyedRegions
{
public:
    TimelineView(QList<TimelineRow> rows, QWidget* parent)
        : QWidget(parent)
        , m_rows(std::move(rows))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] const QList<TimelineRow>& rows() const { return m_rows; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        layRows(width);
        return m_rows.isEmpty() ? 0 : m_rows.constLast().top + m_rows.constLast().height;
    }
    [[nodiscard]] QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    [[nodiscard]] std::optional<QRect> keyedRegion(const QString& key) const override
    {
        for (const auto& [prefix, text] : {std::pair{QStringLiteral("history-text-"), true},
                                           std::pair{QStringLiteral("history-meta-"), false}}) {
            if (!key.startsWith(prefix))
                continue;
            bool ok = false;
            const qsizetype index = QStringView(key).mid(prefix.size()).toInt(&ok);
            if (!ok || index < 0 || index >= m_rows.size())
                return std::nullopt;
            layRows(width());
            return text ? m_rows[index].textRect : m_rows[index].metaRect;
        }
        return std::nullopt;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        layRows(width());
        const AppTheme theme = AppTheme::of(this);
        const QColor muted = AppColors::of(this).muted;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont textFace = textFont(TextStyle::bodyMedium);
        const QFont metaFace = textFont(TextStyle::bodySmall);
        const QRect dirty = event->rect();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const TimelineRow& row = m_rows[i];
            if (row.top > dirty.bottom() || row.top + row.height < dirty.top())
                continue;
            if (i + 1 < m_rows.size())
                painter.fillRect(QRectF(15, row.top + 28, 2, row.height - 28), theme.outlineVariant());
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.primaryContainer());
            painter.drawEllipse(QRectF(2, row.top, 28, 28));
            painter.drawPixmap(8, row.top + 6,
                               iconPixmap(row.icon, theme.primary(), 16, devicePixelRatioF()));
            painter.setPen(theme.onSurface());
            painter.setFont(textFace);
            painter.drawText(row.textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.text);
            painter.setPen(muted);
            painter.setFont(metaFace);
            painter.drawText(row.metaRect, Qt::AlignLeft | Qt::AlignVCenter, row.meta);
        }
    }

private:
    // Places each entry's sentence and meta line at this width (kept until the width changes).
    void layRows(int width) const
    {
        if (width == m_rowsWidth)
            return;
        m_rowsWidth = width;
        const QFontMetrics textMetrics(textFont(TextStyle::bodyMedium));
        const QFontMetrics metaMetrics(textFont(TextStyle::bodySmall));
        const int textLeft = markWidth + gap;
        const int textWidth = std::max(1, width - textLeft);
        int top = 0;
        for (TimelineRow& row : m_rows) {
            row.top = top;
            const QRect text = wrappedRect(textMetrics, row.text, textWidth);
            row.textRect = QRect(textLeft, top + 4, textWidth, text.height());
            row.metaRect = QRect(textLeft, row.textRect.bottom() + 1 + 2, textWidth, metaMetrics.height());
            row.height = std::max(minRowHeight, row.metaRect.bottom() + 1 + 12 - top);
            top += row.height;
        }
    }

    mutable QList<TimelineRow> m_rows;
    mutable int m_rowsWidth = -1;
};

} // namespace

TicketHistoryList::TicketHistoryList(AppDatabase& database, QString ticketId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ticket-history"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    AppDatabase& db = database;
    db.watch(
        {db.ticketEvents(), db.users()},
        [&db, ticketId](Connection& connection) {
            QHash<QString, QString> names;
            for (const User& user : connection.select(db.users(), u""))
                names.insert(user.id, user.name);
            QList<Entry> entries;
            for (const TicketEvent& event : connection.select(
                     db.ticketEvents(), u"WHERE ticket_id = ? AND deleted_at IS NULL ORDER BY created_at, id",
                     {ticketId})) {
                std::optional<QString> name;
                if (event.userId && names.contains(*event.userId))
                    name = names.value(*event.userId);
                entries.append(Entry{event, name});
            }
            return entries;
        },
        this, [this](const QList<Entry>& entries) { show(entries); });
}

void TicketHistoryList::show(const QList<Entry>& entries)
{
    clearLayout(m_column);
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (entries.isEmpty()) {
        m_column->addWidget(new EmptyState(
            AppIcon::inbox, l10n.pick(QStringLiteral("Henüz kayıt yok"), QStringLiteral("No entries yet")),
            std::nullopt, nullptr, this));
        emit shown(0);
        return;
    }
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    QList<TimelineRow> rows;
    rows.reserve(entries.size());
    for (const Entry& entry : entries) {
        TimelineRow row;
        row.icon = eventIcon(entry.event.type);
        row.text = describeTicketEvent(entry.event, l10n.isTurkish(), money);
        row.meta = l10n.locale().toString(QDateTime::fromMSecsSinceEpoch(entry.event.createdAt).time(),
                                          QStringLiteral("HH:mm"));
        if (entry.userName)
            row.meta += QStringLiteral(" · ") + *entry.userName;
        rows.append(std::move(row));
    }
    auto* timeline = new TimelineView(std::move(rows), this);
    m_column->addWidget(timeline);
    m_column->addStretch(1);
    m_timeline = timeline;
    emit shown(int(entries.size()));
}

qsizetype TicketHistoryList::entryCount() const
{
    return m_timeline ? static_cast<TimelineView*>(m_timeline.data())->rows().size() : 0;
}

QString TicketHistoryList::entryText(qsizetype index) const
{
    return m_timeline ? static_cast<TimelineView*>(m_timeline.data())->rows().value(index).text : QString();
}

QString TicketHistoryList::entryMeta(qsizetype index) const
{
    return m_timeline ? static_cast<TimelineView*>(m_timeline.data())->rows().value(index).meta : QString();
}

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
