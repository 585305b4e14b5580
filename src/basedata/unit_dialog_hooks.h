#pragma once
// The lesson-unit windows the base-data editor opens (the index card, the time setting of a
// subject, splitting, bulk changes, combining a teacher's units) live in a library above this
// one; the program installs them here at start. Until then their commands stay disabled.

#include <cstddef>

namespace korva {

struct tdaten2;

struct UnitDialogHooks {
    // The index card of the unit (mode 1 the whole card, 2 only the time setting); true after OK.
    bool (*openUnitCard)(tdaten2& plan, std::size_t unit, int mode) = nullptr;
    // The time setting of a subject; true after OK.
    bool (*openSubjectTimeSetting)(tdaten2& plan, std::size_t subject) = nullptr;
    // The windows on many units; true when they gave changes back.
    bool (*splitUnits)(tdaten2& plan) = nullptr;
    bool (*bulkChanges)(tdaten2& plan) = nullptr;
    bool (*combineUnits)(tdaten2& plan, std::size_t klasse, std::size_t teacher) = nullptr;
    // "Schülerzahlen in Kopplungen verringern"; true when pupil numbers were reduced.
    bool (*reducePupilTotals)(tdaten2& plan) = nullptr;
    // The coupling assistant (mode 0 new, 1 split, 2 edit) on a unit; true when it opened.
    bool (*couplingAssistant)(tdaten2& plan, int mode, std::size_t unit) = nullptr;
    // "Lehrkräfte in Kopplungen ändern" on every class; true when its changes were taken over.
    bool (*teachersInCouplings)(tdaten2& plan) = nullptr;
    // The teacher-exchange window "Ersatzlehrkraft": start is a unit in mode 0, a teacher in
    // mode 2 (trainee supervision). It changes the plan at once.
    void (*teacherExchange)(tdaten2& plan, std::size_t start, int mode) = nullptr;
    // The teachers' wish list of the teaching distribution: the wish file of the settings loaded
    // when none is (false when nothing loaded), loaded from a file (the settings' one when empty)
    // with its messages, the count, emptied, and the check of teacher changes here switched.
    bool (*loadWishesIfNeeded)(const tdaten2& plan) = nullptr;
    bool (*loadWishFile)(const tdaten2& plan, const char* file) = nullptr;
    std::size_t (*wishCount)() = nullptr;
    void (*clearWishes)() = nullptr;
    void (*checkWishes)(bool on) = nullptr;
    // "Tests zur UV": the analysis window of the teaching distribution on page 1..5 (modeless).
    void (*teachingAnalysis)(tdaten2& plan, int page) = nullptr;
    // The teacher's obligation dialog "UPZ, Anrechnungen usw. bearbeiten" and the remarks
    // dialog; both are modal and write into the teacher's record at once.
    void (*obligationForm)(tdaten2& plan, std::size_t teacher) = nullptr;
    void (*teacherRemarks)(tdaten2& plan, std::size_t teacher) = nullptr;
};

// Returns the hooks installed before.
UnitDialogHooks SetUnitDialogHooks(const UnitDialogHooks& hooks);
const UnitDialogHooks& unitDialogHooks();

} // namespace korva
