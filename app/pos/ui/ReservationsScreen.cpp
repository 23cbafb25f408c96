/*
 * Draws one day's bookings as a list and keeps it current through two watches: one on the tables,
 * started once, and one on the shown day's bookings, replaced whenever showDay runs. Watch results
 * and the search text are stored in members, and rebuild then draws the whole list again from
 * those members. Opening or settling a booking runs as a detached coroutine against the repository
 * and leaves m_rows alone, which changes only in showDay and its watch callback.
 */
#include "pos/ui/ReservationsScreen.h"

#include "core/logging/ErrorHooks.h"
#include "data/LiveQuery.h"
#include "pos/FloorRepository.h"
#include "pos/FloorStatus.h"
#include "pos/ReservationRepository.h"
#include "pos/ui/ReservationDialog.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The services arrive by value, so both repositories can be moved into members. Past the
// initialiser list, use m_reservations and m_floor, because the moved members of the parameter no
// longer hold them.
ReservationsScreen::ReservationsScreen(FloorSettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_reservations(std::move(services.reservations))
    , m_floor(std::move(services.floor))
{
    setObjectName(QStringLiteral("reservations-screen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("reservations-search"));
    search->setPlaceholderText(l10n.pick(QStringLiteral("Ara"), QStringLiteral("Search")));
    search->setMaxLength(100);
    search->setMaximumWidth(320);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        rebuild();
    });
    auto* add = new QPushButton(
        l10n.pick(QStringLiteral("Yeni Rezervasyon"), QStringLiteral("New Reservation")), this);
    add->setObjectName(QStringLiteral("new-reservation"));
    add->setProperty("variant", QStringLiteral("filled"));
    connect(add, &QPushButton::clicked, this, [this] { openReservation(std::nullopt); });

    auto* days = new QWidget(this);
    auto* dayRow = new QHBoxLayout(days);
    dayRow->setContentsMargins(0, 0, 0, 0);
    auto* back = new QPushButton(l10n.pick(QStringLiteral("Geri"), QStringLiteral("Back")), days);
    back->setObjectName(QStringLiteral("reservations-back"));
    back->setProperty("variant", QStringLiteral("text"));
    connect(back, &QPushButton::clicked, this, [this] {
        // Without a router above this widget the button does nothing.
        if (AppRouter* router = AppRouter::of(this))
            router->go(QStringLiteral("/tables"));
    });
    auto* previous = new QToolButton(days);
    previous->setObjectName(QStringLiteral("day-prev"));
    previous->setIcon(appIcon(AppIcon::chevronLeft, AppTheme::of(parent).onSurface()));
    previous->setAutoRaise(true);
    // Calendar days: a day of 23 or 25 hours still steps to its neighbour.
    connect(previous, &QToolButton::clicked, this, [this] { showDay(m_day.addDays(-1)); });
    m_dayLabel = makeLabel(QString(), TextStyle::titleMedium, days, QFont::DemiBold);
    m_dayLabel->setObjectName(QStringLiteral("reservations-day"));
    auto* next = new QToolButton(days);
    next->setObjectName(QStringLiteral("day-next"));
    next->setIcon(appIcon(AppIcon::chevronRight, AppTheme::of(parent).onSurface()));
    next->setAutoRaise(true);
    connect(next, &QToolButton::clicked, this, [this] { showDay(m_day.addDays(1)); });
    m_today = new QPushButton(l10n.pick(QStringLiteral("Bugün"), QStringLiteral("Today")), days);
    m_today->setObjectName(QStringLiteral("reservations-today"));
    m_today->setProperty("variant", QStringLiteral("outlined"));
    // The date is worked out at each click, so a screen left open past midnight still goes to the
    // new day.
    connect(m_today, &QPushButton::clicked, this,
            [this] { showDay(QDateTime::fromMSecsSinceEpoch(m_reservations->clock().nowMs()).date()); });
    dayRow->addWidget(back);
    dayRow->addWidget(previous);
    dayRow->addWidget(m_dayLabel, 1, Qt::AlignCenter);
    dayRow->addWidget(next);
    dayRow->addWidget(m_today);

    m_listHost = new QWidget(this);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    auto* panel = new DataPanel(std::nullopt, {}, m_listHost, nullptr, true, this);
    auto* page = new PageLayout(
        {l10n.pick(QStringLiteral("Rezervasyonlar"), QStringLiteral("Reservations")),
         l10n.pick(QStringLiteral("Günlük rezervasyon listesi"), QStringLiteral("Daily reservation list")),
         {search, add},
         {days, panel},
         360,
         false},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The map is emptied before it is refilled, so a table missing from the new list loses its
    // name here too. Rows print these names, hence the rebuild.
    m_floor->watchTables(this, [this](const QList<DiningTable>& tables) {
        m_tableNames.clear();
        for (const DiningTable& table : tables)
            m_tableNames.insert(table.id, table.name);
        rebuild();
    });
    // Comes last because showDay writes to m_dayLabel and m_today and ends in rebuild, which fills
    // m_list; all three must exist by then.
    showDay(QDateTime::fromMSecsSinceEpoch(m_reservations->clock().nowMs()).date());
}

// Switches the day in a fixed order: m_day first, because the watch callback compares against it,
// then the old rows are dropped and the new watch starts. The closing rebuild removes the previous
// day's bookings at once, so the empty state can show until the first result arrives.
void ReservationsScreen::showDay(QDate day)
{
    m_day = day;
    const AppLocalizations l10n = AppLocalizations::of(this);
    m_dayLabel->setText(l10n.locale().toString(day, QLocale::LongFormat));
    m_today->setEnabled(day != QDateTime::fromMSecsSinceEpoch(m_reservations->clock().nowMs()).date());
    // The old watch is only scheduled for deletion, so it can still exist until control is back in
    // the event loop. m_dayWatch is a QPointer and reads as null if the watch has already gone.
    if (m_dayWatch)
        m_dayWatch->deleteLater();
    m_rows.clear();
    // Both bounds are local midnights in epoch milliseconds. The end is taken from the next
    // calendar day, not by adding 24 hours, so a 23-hour day spans 82,800,000 ms and a 25-hour day
    // 90,000,000 ms.
    const qint64 start = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 end = QDateTime(day.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    m_dayWatch = m_reservations->watchDay(start, end, this, [this, day](const QList<Reservation>& rows) {
        // Drops a late result from a replaced watch. After stepping from 5 May to 6 May, rows for
        // the 5th would otherwise appear under the heading of the 6th.
        if (day != m_day)
            return;
        m_rows = rows;
        rebuild();
    });
    rebuild();
}

// Clears the list and creates every row again from m_rows, m_tableNames and m_search, so any
// change to one of them needs a call here. The rebuilt signal goes out once the new rows are in
// place.
void ReservationsScreen::rebuild()
{
    clearLayout(m_list);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool turkish = l10n.isTurkish();
    const QString search = m_search.trimmed().toLower();
    int shown = 0;
    for (const Reservation& row : std::as_const(m_rows)) {
        // Name and phone are searched as one lower-case string. "Ada Lee" with 5551234 gives "ada
        // lee 5551234", so "LEE", "5551" and even "lee 555" match. A missing phone counts as empty
        // text.
        const QString haystack =
            (row.customerName + QLatin1Char(' ') + row.phone.value_or(QString())).toLower();
        if (!search.isEmpty() && !haystack.contains(search))
            continue;
        ++shown;
        QStringList parts{guestCountText(row.guestCount, turkish)};
        // Three cases: no table id gives "No table assigned", a known id gives the table's name,
        // and an id absent from m_tableNames gives a dash, as happens when bookings arrive before
        // the tables.
        if (row.tableId)
            parts.append(l10n.pick(QStringLiteral("Masa"), QStringLiteral("Table")) + QStringLiteral(": ") +
                         m_tableNames.value(*row.tableId, QStringLiteral("—")));
        else
            parts.append(l10n.pick(QStringLiteral("Masa atanmadı"), QStringLiteral("No table assigned")));
        if (row.phone)
            parts.append(*row.phone);
        if (row.note)
            parts.append(*row.note);
        auto* time = makeLabel(l10n.locale().toString(QDateTime::fromMSecsSinceEpoch(row.startsAt).time(),
                                                      QStringLiteral("HH:mm")),
                               TextStyle::titleSmall, nullptr, QFont::Bold);
        // One width for all times, so the names after them start at the same place.
        time->setFixedWidth(52);
        QList<QWidget*> trailing{new ReservationStatusChip(row.status, this)};
        // Only a booking still in BOOKED gets the menu; any other status shows its chip alone, so
        // this list offers no way to change it again.
        if (row.status == QStringLiteral("BOOKED")) {
            auto* menuButton = new QToolButton(this);
            menuButton->setObjectName(QStringLiteral("reservation-menu-") + row.customerName);
            menuButton->setText(QStringLiteral("⋮"));
            menuButton->setPopupMode(QToolButton::InstantPopup);
            menuButton->setAutoRaise(true);
            auto* menu = new QMenu(menuButton);
            // Copied because row refers into m_rows, which a new result can replace before the
            // menu is used.
            const QString id = row.id;
            // Captures by reference, which holds because it is called only within this pass of the
            // loop. The triggered handler runs later and therefore copies id and status.
            const auto add = [&](const QString& key, const QString& tr, const QString& en,
                                 const QString& status) {
                QAction* action = menu->addAction(l10n.pick(tr, en));
                action->setObjectName(key);
                connect(action, &QAction::triggered, this, [this, id, status] { setStatus(id, status); });
            };
            add(QStringLiteral("reservation-seated"), QStringLiteral("Geldi"), QStringLiteral("Arrived"),
                QStringLiteral("SEATED"));
            add(QStringLiteral("reservation-no-show"), QStringLiteral("Gelmedi"), QStringLiteral("No-show"),
                QStringLiteral("NO_SHOW"));
            add(QStringLiteral("reservation-cancel"), QStringLiteral("İptal et"), QStringLiteral("Cancel"),
                QStringLiteral("CANCELLED"));
            menuButton->setMenu(menu);
            trailing.append(menuButton);
        }
        auto* item =
            new SettingsListRow(QStringLiteral("reservation-") + row.customerName, time, row.customerName,
                                parts.join(QStringLiteral(" · ")), trailing, m_listHost);
        // Captures a copy of the whole booking, so the dialog opens with the values this row was
        // drawn from.
        connect(item, &SettingsListRow::clicked, this, [this, row] { openReservation(row); });
        m_list->addWidget(item);
    }
    // Counts rows that passed the search, so a day without bookings and a search without matches
    // end in the same empty state.
    if (shown == 0)
        m_list->addWidget(new EmptyState(
            AppIcon::tables, l10n.pick(QStringLiteral("Rezervasyon yok"), QStringLiteral("No reservations")),
            std::nullopt, nullptr, m_listHost));
    m_list->addStretch(1);
    emit rebuilt();
}

void ReservationsScreen::openReservation(std::optional<Reservation> reservation)
{
    // The lambda captures nothing and takes all it needs as parameters, since those are kept in
    // the coroutine's frame while the lambda object itself is gone after this statement. The
    // shared pointer keeps the repository alive while the dialog is open, even if the screen
    // closes.
    detachTask([](QPointer<ReservationsScreen> self, std::shared_ptr<ReservationRepository> reservations,
                  QDate day, std::optional<Reservation> row) -> QCoro::Task<void> {
        co_await showReservationDialog(self, *reservations, day, row);
    }(this, m_reservations, m_day, std::move(reservation)));
}

// Success shows no message and changes nothing here; only a failure is reported.
void ReservationsScreen::setStatus(const QString& id, const QString& status)
{
    detachTask([](QPointer<ReservationsScreen> self, std::shared_ptr<ReservationRepository> reservations,
                  QString rowId, QString code) -> QCoro::Task<void> {
        const Result<void> changed = co_await reservations->setReservationStatus(rowId, code);
        // The screen may have been destroyed during the wait, so self is tested before it is used
        // as the message's parent and for the language.
        if (self && !changed.ok())
            SnackBar::show(self, changed.error().text(AppLocalizations::of(self).language()));
    }(this, m_reservations, id, status));
}
