#pragma once
// What the automatic placement keeps while the program runs: the pool engine, and the hooks
// that the windows above it install: the class the main plan window shows and the windows that
// show the pool's problems. One object holds them all; tests put every one back with a single
// ResetAutomaticServices().

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

class Tpool;

// The class the main plan window shows (0 none); the window installs the query. Proposals and
// the start class of a pool follow it.
using ShownClassQuery = std::uint16_t (*)();

// How the user left the window "Probleme beim Setzen": closed it, closed it with "Diese Probleme
// nicht mehr anzeigen." ticked, or chose showing or deleting under "Gespeicherte Probleme".
enum class PoolProblemChoice { Close, Store, ShowStored, DeleteStored };
// Shows the lines in that window modally; the automatic window layer installs it. Without it
// the problems come as a plain message and nothing is stored.
using PoolProblemWindow = std::function<PoolProblemChoice(const std::vector<std::string>& lines)>;
// Shows lines in a plain info window under the caption (the stored problems); installed with the
// window above. Without it the lines come as a plain message.
using PoolLinesWindow = std::function<void(const std::vector<std::string>& lines, const std::string& caption)>;

struct AutomaticServices {
    // The engine while the program runs (nullptr before start-up and after shutdown).
    Tpool* Pool = nullptr;
    ShownClassQuery PoolShownClass = nullptr;
    PoolProblemWindow ShowPoolProblemWindow;
    PoolLinesWindow ShowPoolLinesWindow;
};

// The installed services of the program.
AutomaticServices& automaticServices();
// Every service back to none.
void ResetAutomaticServices();

} // namespace korva
