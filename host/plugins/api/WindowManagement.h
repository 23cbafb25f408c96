#pragma once

#include <QSize>
#include <QString>

#include <functional>

// The main window as the application drives it.
class WindowManagement
{
public:
    virtual ~WindowManagement() = default;

    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    // Leaves the full-screen, maximised and minimised states.
    virtual void restore() = 0;
    virtual void setSize(QSize size) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void center() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    // While set, closing the window by the user calls the close-request handler instead.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void setCloseRequestHandler(std::function<void()> handler) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    // Closes the window even when closing is prevented; the program then ends.
    virtual void close() = 0;
};
