/*
 * Holds the guarded window pointer and the close state that the event filter consults, with the
 * QObject base making that filter possible.
 */
#pragma once

#include "plugins/api/WindowManagement.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Drives the host's main window; watches its close requests for the prevent-close rule.
class WidgetWindowManagement final : public QObject, public WindowManagement
{
    Q_OBJECT

public:
    explicit WidgetWindowManagement(QWidget* window);

    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void setFullScreen(bool fullScreen) override;
    void restore() override;
    void setSize(QSize size) override;
    void setMinimumSize(QSize size) override;
    void center() override;
    void setTitle(const QString& title) override;
    void setSkipTaskbar(bool skip) override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override;
    void setCloseRequestHandler(std::function<void()> handler) override;
    void show() override;
    void focus() override;
    void close() override;

protected:
    // Consumes a prevented close; other events pass through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Becomes null when the window is destroyed, hence the check before each use.
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    // Set by close() and not cleared again, so it overrides m_preventClose from then on.
    bool m_forceClose = false;
    // May be empty.
    std::function<void()> m_closeRequested;
};
