#pragma once
// The window "Probleme beim Setzen" of the pool: the problems in red bold type, the check box
// "Diese Probleme nicht mehr anzeigen." and the menu "Gespeicherte Probleme". The program start
// installs it as the pool's `ShowPoolProblemWindow`.

#include "automatic/pool_engine.h"

#include <string>
#include <vector>

namespace korva {

PoolProblemChoice RunPoolProblemWindow(const std::vector<std::string>& lines);

} // namespace korva
