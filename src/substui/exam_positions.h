#pragma once
// The day entries of exam supervision positions: one entry per supervisor, found again by its
// slot, exam room and position number.

#include <cstddef>

namespace korva {

class SubstContext;
struct TPruefungstag;
struct TPruefungseintrag;
struct TVertretungseintrag;

// The entry of one position with all its flags, as it is created.
TVertretungseintrag ExamPositionEntry(const SubstContext& ctx, const TPruefungstag& day, const TPruefungseintrag& exam,
                                      std::size_t slot, std::size_t period, std::size_t position);
// The pattern that finds the entry of one position among the day's entries.
TVertretungseintrag ExamPositionPattern(const SubstContext& ctx, const TPruefungseintrag& exam, std::size_t slot,
                                        std::size_t position);

} // namespace korva
