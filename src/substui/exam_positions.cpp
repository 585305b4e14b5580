/*
 * Builds the same exam position in two forms: a full day entry to store and a sparse pattern to
 * search with. Both start from ResetDayEntry and then set slot, room and position number with the
 * same casts, so a change to one of these three fields in one function has to be made in the other
 * too.
 */
#include "substui/exam_positions.h"

#include "substdata/day_records.h"
#include "substdata/exam_file.h"

#include <cstdint>

namespace korva {

namespace {

constexpr std::uint32_t kExamKind = 15;
// The literal is split because the f of the second part is a hex digit and would otherwise be read
// into the \xFC escape.
const char* const kExamText = "Pr\xFC" "fung";

} // namespace

TVertretungseintrag ExamPositionEntry(const SubstContext& ctx, const TPruefungstag& day, const TPruefungseintrag& exam,
                                      std::size_t slot, std::size_t period, std::size_t position)
{
    TVertretungseintrag e;
    ResetDayEntry(ctx, e);
    e.Flags = EntryFlag::Exam | EntryFlag::NotPrinted | EntryFlag::Nachtrag | kExamKind;
    // Tests a single bit per period: period 3 looks at the bit worth 8. The shift is defined only
    // for periods below 32.
    if (static_cast<std::uint32_t>(day.PauseVor) >> period & 1u)
        e.Flags |= EntryFlag::BreakBeforeExcluded;
    if (static_cast<std::uint32_t>(day.PauseNach) >> period & 1u)
        e.Flags |= EntryFlag::BreakAfterExcluded;
    e.Slot = static_cast<std::uint16_t>(slot);
    e.Vertretungsraum = static_cast<std::uint16_t>(exam.Raum);
    // Carries the plain position number here, not a bit mask: position 3 is stored as 3.
    e.Stundenmaske = static_cast<std::uint32_t>(position);
    e.Kommentar = kExamText;
    e.Kommentar2 = exam.Text;
    return e;
}

TVertretungseintrag ExamPositionPattern(const SubstContext& ctx, const TPruefungseintrag& exam, std::size_t slot,
                                        std::size_t position)
{
    TVertretungseintrag p;
    ResetDayEntry(ctx, p);
    p.Flags = EntryFlag::Exam;
    p.Slot = static_cast<std::uint16_t>(slot);
    p.Vertretungsraum = static_cast<std::uint16_t>(exam.Raum);
    p.Stundenmaske = static_cast<std::uint32_t>(position);
    return p;
}

} // namespace korva
