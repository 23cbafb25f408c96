#include "pos/ui/TicketHistoryPanel.h"

#include "core/money/MoneyFormatter.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "data/tables/TicketEventsTable.h"
#include "data/tables/UsersTable.h"
#include "pos/TicketEventText.h"
#include "pos/TicketEventType.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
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

// The circle with the event's icon and, for every entry but the last, the line to the next one.
class TimelineMark final : public QWidget
{
public:
    TimelineMark(AppIcon icon, bool joinsNext, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_joinsNext(joinsNext)
    {
        setFixedWidth(32);
        setMinimumHeight(44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_joinsNext)
            painter.fillRect(QRectF(15, 28, 2, height() - 28), theme.outlineVariant());
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.primaryContainer());
        painter.drawEllipse(QRectF(2, 0, 28, 28));
        painter.drawPixmap(8, 6, iconPixmap(m_icon, theme.primary(), 16, devicePixelRatioF()));
    }

private:
    AppIcon m_icon;
    bool m_joinsNext;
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
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new TimelineMark(eventIcon(entry.event.type), i + 1 < entries.size(), row));
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 4, 0, 12);
        texts->setSpacing(2);
        auto* text =
            makeLabel(describeTicketEvent(entry.event, l10n.isTurkish(), money), TextStyle::bodyMedium, row);
        text->setObjectName(QStringLiteral("history-text-") + QString::number(i));
        text->setWordWrap(true);
        texts->addWidget(text);
        QString meta = l10n.locale().toString(QDateTime::fromMSecsSinceEpoch(entry.event.createdAt).time(),
                                              QStringLiteral("HH:mm"));
        if (entry.userName)
            meta += QStringLiteral(" · ") + *entry.userName;
        auto* metaLabel = makeLabel(meta, TextStyle::bodySmall, row);
        metaLabel->setObjectName(QStringLiteral("history-meta-") + QString::number(i));
        setMuted(metaLabel);
        texts->addWidget(metaLabel);
        line->addLayout(texts, 1);
        m_column->addWidget(row);
    }
    m_column->addStretch(1);
    emit shown(int(entries.size()));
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
