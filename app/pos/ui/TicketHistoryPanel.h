#pragma once

// A ticket's history: the side panel "Ticket History" with a timeline of the ticket's events,
// each as a sentence in the UI language with its time and the user who caused it. Live: events
// written meanwhile (here or on another device) appear at once.
#include "shell/ui/KeyedRegions.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class AppDatabase;
class QVBoxLayout;
struct TicketEvent;

// The timeline (key "ticket-history"): "No entries yet" without events; otherwise one painted
// column of entries (a ticket's history can be long: no widget per entry), each a circle with
// the event's icon joined to the next by a line, the sentence (wrapped) and "HH:mm · user". The
// entries' texts are keyed regions "history-text-" + index and "history-meta-" + index.
class TicketHistoryList final : public QWidget, public KeyedRegions
{
    Q_OBJECT

public:
    TicketHistoryList(AppDatabase& database, QString ticketId, QWidget* parent = nullptr);
    ~TicketHistoryList() override;

    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] std::optional<QRect> keyedRegion(const QString& key) const override;

    [[nodiscard]] qsizetype entryCount() const;
    [[nodiscard]] QString entryText(qsizetype index) const;
    [[nodiscard]] QString entryMeta(qsizetype index) const;

    // One event as read for the timeline.
    struct Entry;

signals:
    void shown(int entries);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Timeline;
    void show(const QList<Entry>& entries);

    QVBoxLayout* m_column = nullptr; // only for "No entries yet"
    std::unique_ptr<Timeline> m_timeline;
};

// Opens the panel; completes when it closes.
QCoro::Task<void> showTicketHistory(QWidget* context, AppDatabase& database, QString ticketId);
