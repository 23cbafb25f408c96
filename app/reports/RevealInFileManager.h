#pragma once

#include <QString>

// Shows a file in the desktop's file manager: asks the session's file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) to open its folder with the file selected, else opens
// the folder with xdg-open, started with an argument list (no shell). Failures are not shown.
void revealInFileManager(const QString& filePath);
