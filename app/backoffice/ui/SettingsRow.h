#pragma once

#include "shell/ui/AppIcon.h"

#include <QFrame>
#include <QString>

#include <optional>

class QHBoxLayout;

// A row of a settings panel: an icon, the title, an optional muted subtitle, and at the end a
// widget of its own (a switch, a text) or, for a row that opens something, a chevron. A row
// with a chevron is pressed as a whole.
class SettingsRow final : public QFrame
{
    Q_OBJECT

public:
    SettingsRow(AppIcon icon,
                const QString& title,
                const std::optional<QString>& subtitle,
                QWidget* trailing,
                QWidget* parent = nullptr);

    [[nodiscard]] bool opensSomething() const { return m_chevron; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_chevron;
};
