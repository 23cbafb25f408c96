#pragma once

// Runs work that a picture does not need (starting servers, loading plug-ins) once that picture
// is on the screen, so it no longer holds the picture back.
#include <functional>

class QWidget;

// Runs `action` once, on the event loop right after `widget` was next painted; at the latest
// after `latestMs`, should it not be painted (hidden, or a window without a screen). Nothing
// runs once the widget is gone.
void runAfterNextPaint(QWidget* widget, std::function<void()> action, int latestMs = 500);
