#pragma once

class QWidget;

// Whether views animate. Off when the platform asks for reduced motion (the environment variable
// BREVANO_REDUCED_MOTION, the desktop's setting where Qt exposes one) and for tests, which turn
// it off with setAnimationsEnabled(false) so every state is drawn at once. Views that animate
// show their content in place without animation while it is off.
[[nodiscard]] bool animationsEnabled(const QWidget* context = nullptr);
void setAnimationsEnabled(bool enabled);
