#pragma once
// The conference planner's settings file: the conference kind, the chosen classes, subjects and
// excluded teachers, the number of parallel conferences, the chairpersons and the conferences
// fixed to each of them. Ini syntax, sections "Basisdaten" and "Vorsitz".

#include "platform/files.h"

#include <filesystem>

namespace korva {

class TKonferenz;
class tnewinifile;

// Writes every key into the settings object (which should start empty).
void WriteConferenceSettings(const TKonferenz& engine, tnewinifile& ini);
// Takes the selection from the settings object: missing keys give the defaults, chairpersons
// whose short name names no teacher are skipped and the next one found takes the next column.
// The caller runs Prepare afterwards.
void ReadConferenceSettings(const tnewinifile& ini, TKonferenz& engine);

// The file is written whole or not at all; a failure comes back with its German cause.
platform::FileResult SaveConferenceSettingsFile(const TKonferenz& engine, const std::filesystem::path& file);
// False with the German cause when the file cannot be read; the engine is then unchanged.
bool LoadConferenceSettingsFile(const std::filesystem::path& file, TKonferenz& engine, std::string& error);

} // namespace korva
