#pragma once

// Whether the program can open its window at all. Without a display the toolkit would abort with
// its own hint about reinstalling; the program says plainly that no display was found and ends
// with exit code 1, as when its window can't be created.
#include <QString>

#include <optional>

namespace DisplayCheck {

// Why no window can be opened, when the toolkit would need a desktop display and the environment
// names none; none otherwise (also for platforms without a display, such as "offscreen").
std::optional<QString> missingDisplay();
// Until the application object exists: a fatal failure of the toolkit (its display can't be
// reached, no platform can start) ends the program with 1 and one plain line, not an abort.
// Returns the handler to put back once the application object stands.
using MessageHandler = void (*)(QtMsgType, const QMessageLogContext&, const QString&);
MessageHandler endPlainlyOnPlatformFailure();
// Puts `previous` back once the application object stands, and passes on what the toolkit said.
void restore(MessageHandler previous);

} // namespace DisplayCheck
