#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The events of background services that the signed-in shell turns into notices and dialogs
// (the dialogs are those of ShellDialogs, in the shell's widgets). The services that raise them
// (print queue, online orders, preview printer, updater) emit these signals; the shell listens
// while it is shown.
class ShellEvents final : public QObject
{
    Q_OBJECT

public:
    explicit ShellEvents(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

signals:
    // "—" when the job failed before a printer was known.
    void printFailed(const QString& printerName);
    void onlineOrderArrived(const QString& platformName, const QString& externalId);
    // The ids of the outputs kept for the on-screen preview printer, newest first.
    void previewOutputsChanged(const QStringList& outputIds);
    void updateAvailable();
};
