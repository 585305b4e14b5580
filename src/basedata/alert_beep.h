#pragma once
// The short warning sound with which the base-data operations refuse a value. Plain code cannot
// reach the sound of the window system, so the program installs the handler that plays it;
// until then nothing sounds. Tests install a counter.

#include <string>
#include <string_view>

namespace korva {

using BeepHandler = void (*)();

void Beep();
// Installs the handler (nullptr: silence); returns the one in force before.
BeepHandler SetBeepHandler(BeepHandler handler);

// A refused value: the sound, and for a planner who hears none the reason in German words,
// which the program shows where the input was made (status line or tooltip).
void RefuseInput(std::string_view reason);
// The reason for a number outside lowest..highest (or no number at all).
void RefuseNumber(int lowest, int highest);
std::string NumberRangeReason(int lowest, int highest);

using RefusalHandler = void (*)(const std::string& reason);
// Installs the handler that shows the reason (nullptr: none); returns the one in force before.
RefusalHandler SetRefusalHandler(RefusalHandler handler);

} // namespace korva
