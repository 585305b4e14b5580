#pragma once
// A small plan for the rating tests: the default week (5 days, periods 1-6 morning, 7-10
// afternoon; slots 1-30 the mornings day by day, 31-50 the afternoons) with an hour's lunch
// pause after period 6, one teacher whose week is drawn as text, and the program-wide settings
// at their start values.

#include "plan_fixtures.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_distribution.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace rating_fixtures {

using namespace korva;

inline void ResetRatingSettings()
{
    programState().Settings = ProgramSettings{};
    ResetProgramState();
    ResetPeriodWeights();
}

// Weights and limits of the rated teacher; everything that is not named is 0.
struct Weights {
    int luecke = 0;
    int doppelluecke = 0;
    int zusatz = 0;
    int frueh = 0;
    int spaet = 0;
    int block = 0;
    int verteilung = 0;
    int maxHohlstunden = 5;
    int maxStundenProTag = 6;
    int maxNachmittage = 3;
    int freieTage = 0;
    int noonRule = 1; // teacher flag N
    int H = 10;           // Wochenstunden
    int P = 10;           // VerplanteStunden
};

class RatingPlan {
public:
    tdaten2 plan;

    RatingPlan()
    {
        plan_fixtures::AddTeachers(plan, {"A", "B"});
        plan_fixtures::AddClasses(plan, {"5a"});
        plan_fixtures::AddSubjects(plan, {"M"});
        plan_fixtures::AddUnit(plan, 1, 1, 1);
        plan_fixtures::AddUnit(plan, 1, 1, 1);
        plan.Einheiten[2]->BewertungIgnorieren = 1;
        for (std::size_t p = 7; p <= 10; ++p) {
            plan.Stunden[p].Beginn = static_cast<std::uint16_t>(plan.Stunden[p].Beginn + 60);
            plan.Stunden[p].Ende = static_cast<std::uint16_t>(plan.Stunden[p].Ende + 60);
        }
    }

    TLehrer& teacher(std::size_t n = 1) { return *plan.Lehrer[n]; }

    void setLunchPause(int minutes)
    {
        plan.Stunden[7].Beginn = static_cast<std::uint16_t>(plan.Stunden[6].Ende + minutes);
    }

    void setWeights(const Weights& w, std::size_t n = 1)
    {
        TLehrer& t = teacher(n);
        t.Lueckengewicht = static_cast<std::uint8_t>(w.luecke);
        t.Doppellueckengewicht = static_cast<std::int8_t>(w.doppelluecke);
        t.Zusatzgewicht = static_cast<std::int8_t>(w.zusatz);
        t.Fruehgewicht = static_cast<std::int8_t>(w.frueh);
        t.Spaetgewicht = static_cast<std::int8_t>(w.spaet);
        t.Blockgewicht = static_cast<std::uint8_t>(w.block);
        t.Verteilungsgewicht = static_cast<std::uint8_t>(w.verteilung);
        t.MaxHohlstunden = static_cast<std::uint8_t>(w.maxHohlstunden);
        t.MaxStundenProTag = static_cast<std::uint8_t>(w.maxStundenProTag);
        t.MaxNachmittage = static_cast<std::uint8_t>(w.maxNachmittage);
        t.FreieTage = static_cast<std::uint8_t>(w.freieTage);
        t.Flags = w.noonRule ? 1 : 0;
        t.Wochenstunden = static_cast<std::uint16_t>(w.H);
        t.VerplanteStunden = static_cast<std::uint16_t>(w.P);
    }

    // One text per day, one character per period from period 1: L lesson (unit 1), . free,
    // B blocked, U a special hour that counts as a lesson (staff council), H one that counts as
    // a gap (office hour), I a unit left out of the rating, F the free-day mark.
    void setWeek(std::initializer_list<std::string> days, std::size_t n = 1)
    {
        TLehrer& t = teacher(n);
        std::fill(t.Plan.begin(), t.Plan.end(), std::int16_t{0});
        std::size_t day = 1;
        for (const std::string& text : days) {
            for (std::size_t p = 1; p <= text.size(); ++p) {
                const std::size_t s = plan.slotAt(day, p);
                ASSERT_NE(s, 0u) << "day " << day << " period " << p;
                t.Plan[s] = entryFor(text[p - 1]);
            }
            ++day;
        }
    }

    static std::int16_t entryFor(char c)
    {
        switch (c) {
        case 'L': return 1;
        case 'I': return 2;
        case 'B': return -1;
        case 'U': return -6;
        case 'H': return -4;
        case 'F': return -8;
        default: return 0;
        }
    }
};

// A rating takes the settings it is given, whatever the program's own say: for each flip,
// `rate` gives the same with either settings given while the program's are set both ways, and
// the flip changes what it gives (else the case would show nothing).
struct SettingsFlip {
    const char* name;
    void (*apply)(ProgramSettings&);
};
template <class Rate>
void ExpectRatingsFollowTheSettingsGiven(const std::vector<SettingsFlip>& flips, Rate rate)
{
    const ProgramSettings start = programState().Settings;
    for (const SettingsFlip& flip : flips) {
        ProgramSettings flipped = start;
        flip.apply(flipped);
        for (const ProgramSettings* given : {&start, static_cast<const ProgramSettings*>(&flipped)}) {
            programState().Settings = start;
            const auto withStart = rate(*given);
            programState().Settings = flipped;
            const auto withFlipped = rate(*given);
            EXPECT_EQ(withStart, withFlipped) << flip.name;
        }
        programState().Settings = start;
        EXPECT_NE(rate(start), rate(flipped)) << flip.name;
    }
}

} // namespace rating_fixtures
