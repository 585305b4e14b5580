#pragma once
// Fields in layout texts: "{kln}" in the stored code form, {Klasse:Klassenleiter:Name} in the
// word form the editors show. A field is a path through word tables: each step takes one entry
// of the current state's table, whose next state names the table of the following step.

#include "printing/selection_types.h"

#include <string>

namespace korva {

struct tdruckformat2;

// Final states of a field step besides the tables.
inline constexpr std::uint8_t kFieldText = 255;
inline constexpr std::uint8_t kFieldNumber = 16;
inline constexpr std::uint8_t kFieldTeachingLoad = 17;
inline constexpr std::uint8_t kFieldClockTime = 18;
inline constexpr std::uint8_t kFieldCouplingName = 19;
// "Schlüssel:" takes a key number and goes on in state 44; "Schlüsselwert:" keeps the rest.
inline constexpr std::uint8_t kFieldKeyNumber = 200;
inline constexpr std::uint8_t kFieldRestText = 254;

// Mask bits of field words.
inline constexpr std::uint16_t kWordInfoField = 1;
inline constexpr std::uint16_t kWordInCondition = 2;
inline constexpr std::uint16_t kWordConditionOnly = 32;

// The word table of a state (0-15, 22, 23, 26-29, 43, 44); nullptr for any other state.
const SelectionWord* FieldWordTable(int state);
bool IsFieldTableState(int state);

// Every field of the text translated; `toWords` gives the word form, else the code form.
// A "{" without its "}" disappears.
std::string TranslateFieldCodes(const std::string& text, bool toWords);
// The inside of one field; a field with a word that no table holds becomes empty.
std::string TranslateFieldCode(const std::string& inside, bool toWords);
// Position (1-based) of the first entry whose word starts the text, with that word removed
// from the text; 0 when none.
int MatchWordPrefix(const SelectionWord* table, std::string& text);

// The top-level letters the field dialog accepts at the element: the conditions, the system
// words and what the loops above the element make available. `dayData` is the switch that
// makes records come from the substitution planner's day data.
std::string GetAllowedFieldLetters(const tdruckformat2& layout, int index, bool dayData);
// The two-character loop context of the element ("y" or "v" without loop), which decides the
// standard contents the wizard offers.
std::string GetLoopContextCode(const tdruckformat2& layout, int index);

// The wizard's ready-made contents: a name, the content in code form, and the loop context
// letters under which it is offered.
struct StandardContent {
    const char* name;
    const char* content;
    const char* letters;
};
inline constexpr int kStandardContentCount = 23;
// Entries 1..23 (index 0 unused).
const StandardContent& StandardContentAt(int position);
// Position of the entry whose name equals the text with every "&" removed; 0 when none.
int FindStandardContent(const std::string& name);
// True when every character of the code occurs in the entry's letters; true for an empty code.
bool StandardContentFits(const StandardContent& entry, const std::string& code);

} // namespace korva
