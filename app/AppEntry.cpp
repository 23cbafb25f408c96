// The application library's one exported function, called by the host program.
#include "plugins/api/HostPlugins.h"
#include "shell/root/RootView.h"

extern "C" Q_DECL_EXPORT QWidget* brevanoAppStart(const AppStartArguments& start)
{
    if (start.interfaceVersion != appInterfaceVersion || !start.window || !start.plugins)
        return nullptr;
    return new RootView;
}
