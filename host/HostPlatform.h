#pragma once

// What the host needs of the operating system around the main window. On Linux the program
// already writes to the terminal that started it, needs no component runtime, and leaves
// the window frame to the desktop, which draws it in its own light or dark scheme.
namespace HostPlatform {

// Called first: prepares the process.
void prepareProcess();
// Ends the event loop cleanly when the session or a service manager asks the program to stop
// (SIGTERM, SIGINT, SIGHUP), so the application closes its database as on a window close. The
// request reaches the loop as a quit, which closes the windows first: an application that is
// still starting holds the close and quits once its start-up is over. `terminationRequested()`
// tells whether a request has been taken.
void quitOnTerminationRequest();
bool terminationRequested();
// Called last.
void releaseProcess();

} // namespace HostPlatform
