/*
 * Turns problem bits into German display lines. Room problems are built entry by entry from the
 * branches of appendRoomLines, while rule problems are looked up in the table of problemLines;
 * joinLines then makes one text of either. Where a list is passed, its lines are kept and the new
 * ones appended, but the caller's text is replaced.
 */
#include "placement/problem_texts.h"

#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include <utility>

namespace korva {

namespace {

// CR stands only between lines, so an empty list gives an empty text and a single line stays as it
// is.
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\r';
        text += lines[i];
    }
    return text;
}

// An entry whose unit is not found still gets its head line, with 0 as pupil count.
void appendRoomLines(const tdaten2& plan, const TProblemEintrag& entry, std::vector<std::string>& lines)
{
    const TSetzProbleme p = entry.Probleme;
    const int unit = static_cast<int>(entry.Einheit);
    const TEinheit* e = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    lines.push_back(FormatUnitText(plan, unit) + " (" + std::to_string(e ? e->Schuelerzahl : 0) + " Sch.)");
    const bool groupTooSmall = p & SetzProblem::GruppeZuKlein;
    const bool freeTooSmall = p & SetzProblem::FreierRaumZuKlein;
    if (p & SetzProblem::StammraumBelegt)
        lines.push_back(" Stammraum nicht frei!");
    if (p & SetzProblem::KeinFachraum) {
        lines.push_back(" Kein Fachraum! ");
        // The two size bits only explain a missing subject or teacher room: alone they add no
        // line, and when both rooms are missing they appear under each.
        if (groupTooSmall)
            lines.push_back("  (Sch\xFClerzahl,alle zugeh. Fachr\xE4" "ume)");
        if (freeTooSmall)
            lines.push_back("  (Sch\xFClerzahl, freie Fachr\xE4" "ume)");
    }
    if (p & SetzProblem::KeinEinheitlicherRaum)
        lines.push_back(" Kein einheitlicher Raum!");
    if (p & SetzProblem::KeinLehrerraum) {
        lines.push_back(" Kein Lehrerraum");
        if (groupTooSmall)
            lines.push_back("  (Sch\xFClerzahl, alle zugeh. Lehrerr\xE4" "ume)");
        if (freeTooSmall)
            lines.push_back("   (Sch\xFClerzahl, freie Lehrerr\xE4" "ume)");
    }
    if (p & SetzProblem::LehrerraumBelegt)
        lines.push_back(" Lehrerraum nicht frei");
    if (p & SetzProblem::FixraumBelegt)
        lines.push_back(" Fixer Raum f\xFCr Unt.Einheit");
}

std::vector<std::string> problemLines(TSetzProbleme problems)
{
    // Table order is the order of the output lines. Literals are split after a hex escape because
    // it takes in all hex digits that follow: unsplit, the b of "ber" would become part of the
    // character code.
    static const std::pair<TSetzProbleme, const char*> kLines[] = {
        {SetzTest::StundenProTag, "Zuviele Stunden am Tag"},
        {SetzTest::ZuvieleDoppel, "Zuviele Doppelst"},
        {SetzTest::ZuwenigDoppel, "Zu wenig Doppelst."},
        {SetzTest::GetrennteDoppel, "Getrennte Doppelst"},
        {SetzTest::DoppelUeberPause, "Doppelst \xFC" "ber Pause"},
        {SetzTest::Ausschlussfaecher, "Sich ausschl. F\xE4" "cher"},
        {SetzTest::Bedingungen, "Bedingungen verletzt"},
        {SetzProblem::Folgetag, "Folgetag,nach Nachmittag"},
        {SetzProblem::EinzelDoppel, "Einzel-/Doppelvorgabe"},
        {SetzProblem::Lage, "Geb\xE4" "ude (Lageparameter)"},
        {SetzProblem::Schueler, "Sch\xFC" "lerkollisionen"},
    };
    std::vector<std::string> found;
    for (const auto& [bit, line] : kLines)
        if (problems & bit)
            found.emplace_back(line);
    return found;
}

} // namespace

void DescribeRoomProblems(const tdaten2& plan, const TDynIntArr2& entries, std::vector<std::string>* lines,
                          std::string& text)
{
    std::vector<std::string> own;
    std::vector<std::string>& out = lines ? *lines : own;
    // Lines already in the caller's list stay out of `text`: with 3 present, joining starts at the
    // fourth.
    const std::size_t start = out.size();
    for (const TProblemEintrag& entry : entries)
        if (entry.Probleme != 0)
            appendRoomLines(plan, entry, out);
    text = joinLines(std::vector<std::string>(out.begin() + static_cast<std::ptrdiff_t>(start), out.end()));
}

void DescribeProblemBits(const tdaten2&, bool subtract, std::vector<std::string>* lines, std::string& text,
                         TSetzProbleme problems, TSetzProbleme before)
{
    // Only newly added bits remain; a problem set both before and now gives no line.
    if (subtract)
        problems &= ~before;
    const std::vector<std::string> found = problemLines(problems);
    if (lines)
        lines->insert(lines->end(), found.begin(), found.end());
    text = joinLines(found);
}

std::string DescribeProblemBits(TSetzProbleme problems) { return joinLines(problemLines(problems)); }

} // namespace korva
