/*
 * Calls through one process-wide function pointer, which starts null so that event processing does
 * nothing until it is set, and sleeps only for positive times.
 */
#include "platform/events.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

PendingEventsHandler g_handler = nullptr;

} // namespace

void processPendingEvents()
{
    if (g_handler)
        g_handler();
}

PendingEventsHandler setPendingEventsHandler(PendingEventsHandler handler)
{
    PendingEventsHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
