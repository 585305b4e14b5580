#pragma once
// The short warning sound with which the base-data operations refuse a value. Plain code cannot
// reach the sound of the window system, so the program installs the handler that plays it;
// until then nothing sounds. Tests install a counter.

namespace korva {

using BeepHandler = void (*)();

void Beep();
// Installs the handler (nullptr: silence); returns the one in force before.
BeepHandler SetBeepHandler(BeepHandler handler);

} // namespace korva
