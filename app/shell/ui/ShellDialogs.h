#pragma once

// The dialogs of other subsystems that the signed-in shell opens over itself when their events
// (ShellEvents) arrive. Their screens set them; unset while a subsystem does not exist yet, the
// shell then shows nothing for the event. One per provider container, so what it remembers
// survives a rebuild of the shell.
#include "shell/Provider.h"

#include <functional>

class QWidget;

struct ShellDialogs
{
    using ScreenAction = std::function<void(QWidget* screen)>;

    ScreenAction openPreviewDialog;
    std::function<bool()> previewDialogOpen;
    ScreenAction openUpdateDialog;
    // Asked once per sign-in, after the frame; the payments subsystem decides whether to ask
    // about opening the day.
    ScreenAction promptOpeningCash;
    // Lays what floats over every signed-in page (the incoming calls) over the shell, once per shell.
    ScreenAction coverShell;
    // The last sign-in count the prompt has run for.
    int promptedLoginCount = 0;
};

extern const Provider<ShellDialogs> shellDialogsProvider;
