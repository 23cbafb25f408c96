#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The events of background services that the signed-in shell turns into notices and dialogs.
// The services that raise them (print queue, online orders, preview printer, updater) emit
// these signals; the shell listens while it is shown.
class ShellEvents final : public QObject
{
    Q_OBJECT

public:
    using ScreenAction = std::function<void(QWidget* screen)>;

    explicit ShellEvents(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Dialogs that belong to other subsystems, opened by the shell over `screen`. Unset while
    // their subsystem does not exist yet: the shell then shows nothing for the event.
    ScreenAction openPreviewDialog;
    std::function<bool()> previewDialogOpen;
    ScreenAction openUpdateDialog;
    // Asked once per sign-in, after the frame; the payments subsystem decides whether to ask
    // about opening the day.
    ScreenAction promptOpeningCash;
    // The last sign-in count the prompt has run for: it survives a rebuild of the shell.
    int promptedLoginCount = 0;

signals:
    // "—" when the job failed before a printer was known.
    void printFailed(const QString& printerName);
    void onlineOrderArrived(const QString& platformName, const QString& externalId);
    // The ids of the outputs kept for the on-screen preview printer, newest first.
    void previewOutputsChanged(const QStringList& outputIds);
    void updateAvailable();
};
