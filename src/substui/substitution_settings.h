#pragma once
// The settings file of the substitution planner ("vertret0.ini" in the program folder): read
// once at start, written into the settings object at shutdown and before the organisation
// commands. What the substitution data already keeps (data and backup folder, the options the
// data modules read, the weights, the timetable list, the teaching phases) goes into the
// substitution context; the rest is held here, each key with its default and its clamp.

#include "printing/html_output.h" // kDefaultHtmlHead

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;

enum class SettingKind { Int, Byte, SByte, Bool };

// Clamp limits that stand for the screen's width and height.
inline constexpr std::int32_t kScreenWidthLimit = -1000001;
inline constexpr std::int32_t kScreenHeightLimit = -1000002;

struct ScalarSetting {
    const char* section;
    const char* key;
    SettingKind kind;
    std::int32_t fallback;
    // Clamp after reading when low <= high (either may be a screen limit).
    std::int32_t low = 1;
    std::int32_t high = 0;
};

struct WidthListSetting {
    const char* section;
    const char* key;
    std::size_t count;
    const char* fallback;
};

// The column layout of one day grid: its codes and one width per code.
struct GridLayout {
    std::string codes;
    std::vector<std::int16_t> widths;
};

// Grid kinds of the layouts, as EnsureRequiredColumns numbers them.
namespace LayoutKind {
inline constexpr std::size_t DailyAbsences = 0;
inline constexpr std::size_t PermanentAbsences = 1;
inline constexpr std::size_t DailySubstitutions = 2;
inline constexpr std::size_t PermanentSubstitutions = 3;
} // namespace LayoutKind

struct LayoutSetting {
    const char* codesKey;
    const char* codesFallback;
    const char* widthsKey;
    const char* widthsFallback;
};

std::span<const ScalarSetting> SubstitutionScalarSettings();
std::span<const WidthListSetting> SubstitutionWidthLists();
// Indexed by LayoutKind.
const std::array<LayoutSetting, 4>& SubstitutionLayouts();

// The default of "Spalte3" of section "VLehrer", which follows the mode of the teacher list.
std::int32_t DerivedTeacherColumnDefault(std::int32_t vtwmodus);

struct ScreenSize {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
};

class SubstitutionSettings {
public:
    SubstitutionSettings(); // every default

    // The value of a scalar key (its default until read); 0 for a key not in the table.
    std::int32_t value(std::string_view section, std::string_view key) const;
    void setValue(std::string_view section, std::string_view key, std::int32_t value);
    bool flag(std::string_view section, std::string_view key) const { return value(section, key) != 0; }
    const std::vector<std::int16_t>& widths(std::string_view section, std::string_view key) const;
    std::vector<std::int16_t>& widths(std::string_view section, std::string_view key);
    // A scalar key as the file held it when it was read, and the value read from it.
    void rememberRead(std::string_view section, std::string_view key, std::string text);
    // Whether a window wrote the key into the file since it was read while this value stayed as
    // read: the chain and swap searches keep their values in the file itself, and theirs are newer.
    bool newerInFile(const tnewinifile& ini, std::string_view section, std::string_view key) const;

    std::array<GridLayout, 4> layouts;
    std::string htmlKopf = kDefaultHtmlHead;
    std::string htmlDoctype = "<!DOCTYPE html>";
    std::string htmlBody = "<body>";
    std::filesystem::path exportFile; // "Exportpfad"
    // The data folder as the user chose it; written back as "vtpfad" (the data folder in use may
    // differ for a while, when saving moved elsewhere).
    std::filesystem::path configuredDataFolder;
    // The line of "vtpfad" when it could not be read: then there is no data folder (both
    // folders stay empty) until the planner names one, never the program folder in its place.
    int unreadableDataFolderLine = 0;
    std::uint8_t currentTimetable = 0; // "Aktuell"

private:
    std::map<std::string, std::int32_t, std::less<>> m_values;
    std::map<std::string, std::vector<std::int16_t>, std::less<>> m_widths;
    std::map<std::string, std::pair<std::string, std::int32_t>, std::less<>> m_asRead;
};

// Reads every section the substitution planner owns: the weights and options into the
// context (ctx.Programmordner must be set; relative paths are expanded against it), the rest
// into `settings`. Also sets the plan-grid display flags this program uses, and renames the
// placement keys older versions wrote in German.
void ReadSettings(SubstContext& ctx, tnewinifile& ini, SubstitutionSettings& settings, ScreenSize screen);
// Writes the configured data folder as "vtpfad" (relative to the program folder); an unknown
// folder writes nothing, so the line that could not be read stays the only one.
void WriteDataFolderSetting(const SubstContext& ctx, tnewinifile& ini, const SubstitutionSettings& settings);

// Writes them back into the settings object (the file is written when the object is saved).
// In the sandbox the data folder, the timetable list and the teaching phases are left alone.
void WriteSettings(SubstContext& ctx, tnewinifile& ini, const SubstitutionSettings& settings);

} // namespace korva
