#pragma once

#include "data/tables/PrintJobsTable.h"
#include "printing/ui/PrintingScreenServices.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QPushButton;
class QVBoxLayout;

// The newest eight print jobs of this device with their status, time and error, a retry for
// failed and skipped jobs and the clearing of finished ones. Follows the jobs and printers live.
// Keys: "printQueuePanel", "print-queue-clear", rows "print-job-<id>", "print-job-retry-<id>".
class PrintQueuePanel final : public QFrame
{
    Q_OBJECT

public:
    explicit PrintQueuePanel(PrintingScreenServices services, QWidget* parent = nullptr);

private:
    void showJobs();
    QWidget* buildRow(const PrintJob& job);

    PrintingScreenServices m_services;
    QPushButton* m_clear;
    QVBoxLayout* m_rows;
    QList<PrintJob> m_jobs;
    QHash<QString, QString> m_printerNames;
};
