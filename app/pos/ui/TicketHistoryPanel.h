#pragma once

// A ticket's history: the side panel "Ticket History" with a timeline of the ticket's events,
// each as a sentence in the UI language with its time and the user who caused it. Live: events
// written meanwhile (here or on another device) appear at once.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppDatabase;
class QVBoxLayout;
struct TicketEvent;

// The timeline (key "ticket-history"): "No entries yet" without events; otherwise one painted
// column of entries (a ticket's history can be long: no widget per entry), each a circle with
// the event's icon joined to the next by a line, the sentence (wrapped) and "HH:mm · user". The
// entries' texts are keyed regions "history-text-" + index and "history-meta-" + index.
class TicketHistoryList final : public QWidget
{
    Q_OBJECT

public:
    TicketHistoryList(AppDatabase& database, QString ticketId, QWidget* parent = nullptr);

    [[nodiscard]] qsizetype entryCount() const;
    [[nodiscard]] QString entryText(qsizetype index) const;
    [[nodiscard]] QString entryMeta(qsizetype index) const;

    // One event as read for the timeline.
    struct Entry;

signals:
    void shown(int entries);

private:
    void show(const QList<Entry>& entries);

    QVBoxLayout* m_column;
    QPointer<QWidget> m_timeline;
};

// Opens the panel; completes when it closes.
QCoro::Task<void> showTicketHistory(QWidget* context, AppDatabase& database, QString ticketId);
