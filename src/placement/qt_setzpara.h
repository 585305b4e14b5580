#pragma once
// `TsetzparaForm`, "Testkriterien einstellen": edits one word of slot tests and, before or
// while a pool is used, the pool's option word and its rating settings.

#include <QDialog>

#include <cstdint>

namespace korva {

// Modes: 1 the tests of placing by hand, 2 before a pool is built (pool page), 3 for an open
// pool. True when closed with "Übernehmen"; then both words hold the edited values.
bool ShowPlacementTestSettings(QWidget* owner, std::uint32_t& tests, std::uint16_t& options, int mode);

// The test settings of the placing now in use: the tests of placing by hand without an open
// pool, the pool's tests and options while one is open.
void EditTestsOrPoolOptions(QWidget* owner);

} // namespace korva
