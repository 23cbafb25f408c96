/*
 * Keeps one process-wide switch for animations; the widget passed in is ignored.
 */
#include "shell/ui/Animations.h"

#include <QtGlobal>

namespace {

bool& switchState()
{
    // Read once, on first use. The variable's presence alone turns animations off, whatever its
    // value.
    static bool enabled = !qEnvironmentVariableIsSet("BREVANO_REDUCED_MOTION");
    return enabled;
}

} // namespace

bool animationsEnabled(const QWidget*) { return switchState(); }

void setAnimationsEnabled(bool enabled) { switchState() = enabled; }
