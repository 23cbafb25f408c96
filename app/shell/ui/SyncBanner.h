#pragma once

#include <QFrame>

#include <memory>

class QLabel;
class SyncStatusFeed;

// The strip above every page of the signed-in shell while the main register cannot be reached
// after a sync was tried: "No hub connection — orders are queued", with the waiting changes.
// Hidden otherwise, and always on the main register (no sync engine). Key: "sync-banner".
class SyncBanner final : public QFrame
{
    Q_OBJECT

public:
    SyncBanner(std::shared_ptr<SyncStatusFeed> feed, QWidget* parent = nullptr);

private:
    void showStatus();

    std::shared_ptr<SyncStatusFeed> m_feed;
    QLabel* m_text;
};
