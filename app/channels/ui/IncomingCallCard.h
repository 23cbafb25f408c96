#pragma once

#include "channels/CallerIdService.h"

#include <QFrame>

// One open call over the page (key "incoming-call-" + phone): the title line ("TEST" for the
// panel's test calls, "Incoming call", the time, the reporting phone), the caller's name or the
// phone in bold, then the phone and address, or "Not saved" for a caller nobody knows; a close
// button ("incoming-call-close") and "New takeaway" ("incoming-call-new-takeaway").
class IncomingCallCard final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int width = 380;

    IncomingCallCard(const IncomingCallEntry& entry, QWidget* parent);

signals:
    void closeClicked();
    void newTakeawayClicked();
};
