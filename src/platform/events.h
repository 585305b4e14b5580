#pragma once
// Waiting without freezing the user interface: the retry loops of file access sleep in small
// steps and let the window system handle its pending events in between.

namespace platform {

using PendingEventsHandler = void (*)();

// Handles the events waiting in the user interface's queue. A no-op until a program installs
// its handler (the Qt programs pass a function that calls QCoreApplication::processEvents()).
void processPendingEvents();

// Installs the handler; nullptr restores the no-op. Returns the handler that was in force.
PendingEventsHandler setPendingEventsHandler(PendingEventsHandler handler);

// Blocks the calling thread for `ms` milliseconds (nothing for ms <= 0).
void sleepMs(int ms);

} // namespace platform
