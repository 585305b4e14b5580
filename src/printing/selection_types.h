#pragma once
// Selection types: one letter per kind of entity a layout loop runs over (classes, teachers,
// days, substitution days ...), with its display name, the programs that offer it, the number
// of its entities in the open plan and the name of each. An element's Filter set admits
// entities by number; in a layout file it is kept as a text of entity names, so that a layout
// fits other plans too.

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// One entry of a selection-type or field-word table. The tables end with an entry whose word
// is the single character 255.
struct SelectionWord {
    const char* word;      // Windows-1252, at most 20 characters
    char letter;
    std::uint8_t next;     // next state of a field step; 255 ends the field
    std::uint16_t mask;
};

inline constexpr char kTableEndLetter = static_cast<char>(255);
inline constexpr std::uint16_t kOfferTimetable = 4;
inline constexpr std::uint16_t kOfferSubstitution = 8;

// The 36 selection types in their fixed order, with the end entry.
const SelectionWord* SelectionTypeTable();
inline constexpr int kSelectionTypeCount = 36;

// The substitution planner's data that some selection types run over: the current day plan's
// entries and free-text lines, the statistics months, the exam days, the output date range and
// the absence reasons. The output sets the source it has at hand; without one those types have
// no entities.
class SubstitutionSelectionData {
public:
    virtual ~SubstitutionSelectionData() = default;
    // Entities of the letters "G", "F", "X", "T", "P", "V" and "A".
    virtual int EntityCount(char letter) const = 0;
    // Names of entity i (1-based) of "T" (month label), "P" and "V" (day "d.m."); others empty.
    virtual std::string EntityName(char letter, int i) const = 0;
    // The first day of the output date range, in whole days from 30.12.1899; 0 when there is no
    // range. Day i of "V" is this day + i - 1.
    virtual std::int32_t FirstDayOfDateRange() const { return 0; }
};

void SetSubstitutionSelectionData(const SubstitutionSelectionData* data);
const SubstitutionSelectionData* CurrentSubstitutionSelectionData();

// Number of entities of the letter, at most 2047; 0 for a letter not in the table.
std::uint16_t SelectionTypeCount(const tdaten2& plan, char letter);
// Name of entity i of the letter; empty when there is none.
std::string SelectionEntryName(const tdaten2& plan, char letter, int i);
// The smallest i (1..count) whose name equals the text exactly; -1 when none.
int FindSelectionEntry(const tdaten2& plan, char letter, const std::string& name);

// The filter text of a set: "@@" all, "@@-|" and the names left out, or the names admitted,
// each name ended by "|".
std::string FormatSelectionFilter(const tdaten2& plan, const TAuswahlMenge& set, char letter);
// Names the plan does not know are skipped.
void ParseSelectionFilter(const tdaten2& plan, const std::string& text, char letter, TAuswahlMenge& set);
// A short description of the set: names cut to 12 characters, ".." when it goes on.
std::string DescribeSelection(const tdaten2& plan, const TAuswahlMenge& set, char letter);

// 1-based position of the letter in a word table; 0 when absent.
int FindSelectionTypeByLetter(const SelectionWord* table, char letter);
// Word at that position; empty when absent.
std::string SelectionTypeName(const SelectionWord* table, char letter);
// 1-based position of the entry whose word equals the text (the last when several do); -1 when
// the table is missing or nothing matches.
int FindSelectionTypeByName(const SelectionWord* table, const std::string& name);
// 0-based index of the first item equal to the text; -1 when none.
int IndexOfExactString(const std::vector<std::string>& list, const std::string& text);

} // namespace korva
