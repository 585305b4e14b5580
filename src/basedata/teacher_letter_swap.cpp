/*
 * Renames chosen teachers by exchanging single letters of their short names and then replaces long
 * names. AnonymiseTeacherShortNames works in three steps whose order matters: the old long names
 * are overwritten with the short names as they stand after the swap, and the list of new names is
 * matched against those same short names, replacing what the second step put into Name.
 */
#include "basedata/teacher_letter_swap.h"

#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

std::string LetterPairText(const LetterPair& pair)
{
    return std::string(1, pair.first) + " <-> " + std::string(1, pair.second);
}

std::string SwapShortNameLetter(std::string name, std::size_t position, const std::vector<LetterPair>& pairs)
{
    // With the pair B and D, "Berg" becomes "Derg" at position 0. Case counts, so a 'b' stays as
    // it is. A letter that occurs in two pairs can be changed twice, which the predefined pairs
    // avoid by using each letter once.
    if (position < name.size())
        for (const LetterPair& p : pairs) {
            if (name[position] == p.first)
                name[position] = p.second;
            else if (name[position] == p.second)
                name[position] = p.first;
        }
    return name.substr(0, 5);
}

TeacherAnonymisationResult AnonymiseTeacherShortNames(tdaten2& plan, const TAuswahlMenge& teachers,
                                                      const TeacherAnonymisation& choice)
{
    TeacherAnonymisationResult result;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l || !IsSetMember(t, teachers))
            continue;
        const std::string old = l->Kuerzel.str();
        std::string name = old;
        if (choice.swapFirst)
            name = SwapShortNameLetter(name, 0, choice.firstPairs);
        if (choice.swapSecond)
            name = SwapShortNameLetter(name, 1, choice.secondPairs);
        if (name != old) {
            l->Kuerzel = name;
            result.renamed.push_back({t, old, name});
        }
    }
    if (choice.oldLongNames != OldLongNames::Keep)
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (TLehrer* l = plan.teacher(t);
                l && (choice.oldLongNames == OldLongNames::ClearForAll || IsSetMember(t, teachers))) {
                l->Name = l->Kuerzel.str();
                l->Planname = l->Kuerzel.str();
            }
    if (choice.assignNewLongNames)
        for (const std::string& line : choice.newNames) {
            const std::size_t semicolon = line.find(';');
            if (semicolon == std::string::npos)
                continue;
            // The short name is cut to 5 characters and the long name to 40. A semicolon at the
            // end of the line gives an empty long name, since substr accepts a start equal to the
            // length.
            const std::string shortName = line.substr(0, std::min<std::size_t>(semicolon, 5));
            const std::string longName = line.substr(semicolon + 1, 50).substr(0, 40);
            bool given = false;
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
                TLehrer* l = plan.teacher(t);
                if (!l || l->Kuerzel.str() != shortName)
                    continue;
                if (given) {
                    result.messages.push_back("Doppeltes K\xFCrzel " + shortName);
                } else {
                    l->Name = longName;
                    given = true;
                }
            }
        }
    return result;
}

} // namespace korva
