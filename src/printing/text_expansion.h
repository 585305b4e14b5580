#pragma once
// Layout texts printed for a record: literal text is copied, every field {...} replaced by its
// value and conditions {?...}then{/}else{!} choose a branch. Mode 1 walks every branch, which
// tells the record collection which data a text needs. Also the free-text fields {yE...}
// whose text the user types before output.

#include "printing/print_run.h"

#include <bitset>
#include <string>

namespace korva {

struct tdruckformat2;

inline constexpr int kExpandNormal = 0;
inline constexpr int kExpandAllBranches = 1;

std::string ExpandFieldText(PrintRun& run, const TLoopRecord& record, int mode, const std::string& text);

// 1-based position of the "{" of the mark at nesting level 0, or the length + 1 when none.
std::size_t FindSecondTermMark(const std::string& text);
std::size_t FindConditionEndMark(const std::string& text);
std::size_t FindElseMark(const std::string& text);
std::size_t FindEndMark(const std::string& text);

// A non-empty text of the digits 0-9 only.
bool IsDigitText(const std::string& text);

// Clears the collection switches (all but the day-data switch), sets those of the loop levels
// and then those of the fields the text meets in any branch.
void PrepareTextEvaluation(PrintRun& run, const std::string& text);

// The fields and condition heads of the text, without the literal text around them.
std::string ExtractFieldFragments(const std::string& text);
// Appends the field parts of the element's text (lists, tables, heads, cells, text fields) and
// of all its descendants, depth first in index order.
void CollectSubtreeFieldText(const tdruckformat2& layout, int index, std::string& text);

// The prompt of the first free-text field of the layout (at most 255 characters).
bool GetFreeTextPrompt(const tdruckformat2& layout, std::string& prompt);
// Puts the answer into every free-text field of the layout, its braces as blanks.
void SetFreeTextFields(tdruckformat2& layout, std::string answer);
void ReplaceCharsWithBlanks(const std::bitset<256>& set, std::string& text);

} // namespace korva
