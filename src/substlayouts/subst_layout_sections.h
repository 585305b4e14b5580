#pragma once
// Substitution-plan layouts composed of sections: a page heading, lists of absent classes,
// teachers and blocked rooms, the whole school, substitutions by period, class or teacher,
// supervisions and the two free texts. Each section is a "Seite" under the root with a heading
// text, a list (its row header's sort letter gives the section's type) and a footer text. The
// standard substitution plans shipped with the example data are made from them.

#include "printing/print_layout.h"

#include <string>
#include <vector>

namespace korva {

inline constexpr int kMaxSubstSections = 32;
inline constexpr int kMaxSubstListColumns = 32;

struct SubstSection {
    int type = 1; // 1..11
    int element = 0;
    int heading = 0;
    int list = 0;
    int footer = 0;
};

// The tab caption of a type ("Seitenüberschrift" ...), empty for other numbers.
std::string SubstSectionCaption(int type);
// The menu caption of a type ("Kopf" ...).
std::string SubstSectionMenuCaption(int type);
// The sections of the layout in element order, at most 32.
std::vector<SubstSection> AnalyseSubstSections(const tdruckformat2& layout);
// Adds a section of the type after (or before) section `position` (1-based; 0 = none), which
// is returned as the new current section number; 0 when nothing was added (32 sections, a full
// layout; a partly added section is removed again).
int AddSubstSection(tdruckformat2& layout, int position, bool after, int type);
// Appends a column to the list of a section: a "Spaltenkopf" with the heading text and a
// "Tabellenfeld" with the cell's field codes. False with nothing changed when the list has 32
// columns or the layout is full.
bool AddSubstListColumn(tdruckformat2& layout, int list, const std::string& heading, const std::string& cell,
                        int width);

// The standard substitution plans of the print menu's default entries: 's' by period
// ("vert_st.ft"), 'k' by class ("vert_kl.ft"), 'l' by absent teacher ("vert_le.ft"), each on a
// portrait A4 page with the date, the absent classes and teachers, the rooms not available and
// the substitutions.
bool MakeStandardSubstitutionLayout(char kind, tdruckformat2& layout);

} // namespace korva
