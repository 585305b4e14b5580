#pragma once
// The value pages of the substitution planner's options dialog ("Optionen") as plain logic:
// which key each field edits, with its default, range and sign, and the steps behind the page
// controls. Every change goes straight into the settings held in memory (the substitution
// context and the SubstitutionSettings); "vertret0.ini" gets them from WriteSettings.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korva {

class SubstContext;
class SubstitutionSettings;
class tnewinifile;
struct tdaten2;

// --- pages ---
namespace OptionsPage {
inline constexpr int Weights = 1;
inline constexpr int Fonts = 2;
inline constexpr int Colours = 3;
inline constexpr int Other = 4;
inline constexpr int Comments = 5;
inline constexpr int ExtraWork = 6;
inline constexpr int Printing = 7;
inline constexpr int AbsenceReasons = 8;
inline constexpr int Columns = 9;
inline constexpr int FineReasons = 10;
inline constexpr int Rules = 11;
} // namespace OptionsPage

struct OptionsPageInfo {
    int number;
    const char* caption;
    const char* helpTopic;
};
// In the order of the tabs.
std::span<const OptionsPageInfo> OptionsPagesInTabOrder();
const OptionsPageInfo* FindOptionsPage(int number);
// The page the dialog opens on: "Gewichte" for the weights-only dialog, else the stored page
// when it is 1..11, else "Abwesenheitsgründe".
int OptionsStartPage(int stored, bool weightsOnly);

// --- page "Gewichte" ---
struct WeightField {
    const char* caption;
    const char* key;
    std::int32_t fallback;
    std::int32_t low; // range of the field as shown
    std::int32_t high;
    bool negated; // a penalty held positive and shown negative
};
std::span<const WeightField> WeightFields(); // left column first
// The field's value: the stored weight (negated where the field says so), brought into range.
std::int32_t WeightFieldValue(const SubstContext& ctx, const WeightField& field);
// Stores a field's value: clamped to its range, negated back where needed; in effect at once.
void SetWeightFieldValue(SubstContext& ctx, const WeightField& field, std::int32_t shown);

// --- check boxes and numbers of the pages "Gewichte", "Sonstiges", "Mehrarbeit/...",
// "Verbote und Vorgaben" ---
struct OptionField {
    int page;
    const char* caption;
    const char* section;
    const char* key;
    bool isCheckBox;
    std::int32_t low = 0; // number fields only
    std::int32_t high = 0;
};
std::span<const OptionField> OptionFields();
const OptionField* FindOptionField(std::string_view section, std::string_view key);
// Read and write a field's key wherever the program keeps it (the context for the keys the
// substitution data reads, the settings otherwise; both where both read it).
std::int32_t OptionValue(const SubstContext& ctx, const SubstitutionSettings& settings, std::string_view section,
                         std::string_view key);
void SetOptionValue(SubstContext& ctx, SubstitutionSettings& settings, std::string_view section,
                    std::string_view key, std::int32_t value);

// --- page "Zeichensätze" ---
struct FontRow {
    const char* caption;
    DisplayFont DisplayFonts::*font;
};
std::span<const FontRow> FontRows();
// "<name> (<size>)".
std::string DescribeFont(const DisplayFont& font);

// --- page "Farben" ---
struct ColourRow {
    const char* name;
    const char* key;
    Color SubstitutionColors::*colour;
};
std::span<const ColourRow> ColourRows();

// --- page "Mehrarbeit/Vertretungslehrkraft" ---
struct StatisticColumnChoice {
    std::int32_t code;
    const char* caption;
    const char* description;
};
// The entries the three lists offer, in table order.
std::span<const StatisticColumnChoice> StatisticColumnChoices();

// The older week count of a teacher's substitutions ("Vtwmodus"): the option 0..5 in the low
// four bits and 16 for counting supervisions and special hours too. Only the default of the
// third statistics column is still derived from it; the dialog keeps it in a panel never shown.
struct WeekCountMode {
    int option = 0;
    bool withSupervisions = false;
};
std::span<const char* const> WeekCountOptions();
WeekCountMode DecodeWeekCountMode(std::int32_t vtwmodus);
// The other bits of the stored value stay as they were.
std::int32_t EncodeWeekCountMode(std::int32_t stored, const WeekCountMode& mode);
// Position in the list of a stored code; 0 ("(keine Anzeige)") when no entry has it.
std::size_t StatisticColumnPosition(std::int32_t code);
// "Spalte1".."Spalte3" of section "VLehrer"; `column` 1..3.
std::int32_t StatisticColumnCode(const SubstitutionSettings& settings, int column);
void SetStatisticColumnPosition(SubstitutionSettings& settings, int column, std::size_t position);

// --- page "Drucken" ---
namespace Highlight {
inline constexpr std::uint32_t ColourMask = 0xFFFFFF;
inline constexpr std::uint32_t Background = 0x2000000;
inline constexpr std::uint32_t Bold = 0x4000000;
inline constexpr std::uint32_t Text = 0x8000000;
} // namespace Highlight
// The new value of "NachtragsHervorhebung" after one control changed: text and background
// colouring exclude each other; a colour replaces only the low 24 bits.
std::int32_t SetHighlightBold(std::int32_t value, bool on);
std::int32_t SetHighlightTextColoured(std::int32_t value, bool on);
std::int32_t SetHighlightBackgroundColoured(std::int32_t value, bool on);
std::int32_t SetHighlightColour(std::int32_t value, Color colour);

enum class HtmlText { Doctype, Head, Body };
// Stores the box's text without its line breaks.
void SetHtmlText(SubstitutionSettings& settings, HtmlText which, std::string_view text);
const std::string& GetHtmlText(const SubstitutionSettings& settings, HtmlText which);
// "Defaultwerte".
void ResetHtmlTexts(SubstitutionSettings& settings);
// A style block runs from the first "<style>" to the end of the first "</style>" after it.
bool HasStyleBlock(std::string_view head);
std::string RemoveStyleBlock(std::string_view head);
// "<style>" + css + "</style>" right before "</head>"; none when the head has no "</head>".
std::optional<std::string> InsertStyleBlock(std::string_view head, std::string_view css);

// --- the folders of page "Sonstiges" ---
// The chosen data folder with a trailing separator, stored as the configured one; the folder in
// use stays until the next start. Nothing in the sandbox (false).
bool SetConfiguredDataFolder(SubstContext& ctx, SubstitutionSettings& settings, const std::string& chosen);
void SetBackupFolder(SubstContext& ctx, const std::string& chosen);
inline constexpr const char* kDataFolderChangedText =
    "Der ge\xE4nderte Pfad f\xFCr die Vertretungsdateien\r\nwird erst beim n\xE4" "chsten Start von Dremola wirksam!";

// --- the eight selection fields ---
struct SelectionField {
    const char* caption; // empty: the field stands beside the one before, under its caption
    const char* key; // section "Optionen"
    std::size_t set; // ListSet index of the timetable entry
    std::uint8_t kind; // entity kind
    int page;
    const char* hint = "Doppelklick zur Bearbeitung der Auswahl";
};
std::span<const SelectionField> SelectionFields();
// The set of the timetable valid on the working date; none when that timetable is not loaded.
TAuswahlMenge* SelectionSetOf(SubstContext& ctx, const SelectionField& field);
// The field's text ("Keine", "Alle" or the short names).
std::string DescribeSelectionField(SubstContext& ctx, const SelectionField& field);
// After the selection window (confirmed or not): the setting's text becomes the set's.
void StoreSelectionField(SubstContext& ctx, const SelectionField& field);

} // namespace korva
