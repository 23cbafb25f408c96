#pragma once

#include <QString>

class WindowManagement;

// Turns kiosk mode, start with the desktop session and quitting into window and desktop
// actions. Start with the session is an XDG autostart entry, "brevano.desktop" in
// "$XDG_CONFIG_HOME/autostart" ("~/.config/autostart" when the variable is unset or relative),
// that starts the running program.
class DesktopPlatform
{
public:
    // `window` may be null (no window to drive: kiosk mode and closing do nothing).
    explicit DesktopPlatform(WindowManagement* window,
                             QString autostartFolder = defaultAutostartFolder(),
                             QString programPath = {});

    [[nodiscard]] static QString defaultAutostartFolder();
    [[nodiscard]] QString autostartEntryPath() const;
    // The desktop entry that starts `programPath`, quoted as the entry format asks.
    [[nodiscard]] static QString autostartEntry(const QString& programPath);

    // Full screen, closing prevented and the taskbar button kept, or the reverse; a failure of
    // the window is logged ("Kiosk modu uygulanamadı"), never raised.
    void applyKioskMode(bool enabled) const;
    // Writes or removes the autostart entry. Enabling is true only when the entry was written;
    // disabling is true when the entry is gone, also when there was none. A failure is logged
    // ("Otomatik başlatma ayarlanamadı") and gives false.
    [[nodiscard]] bool setAutostart(bool enabled) const;
    // Lets the window close and closes it, which ends the program.
    void closeApplication() const;

private:
    WindowManagement* m_window;
    QString m_autostartFolder;
    QString m_programPath;
};
