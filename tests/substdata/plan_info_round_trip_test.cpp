// The timetable list file "planinfo.vt" keeps every timetable entry and every teaching phase
// that the organisation of the school year can set up: written and read back, each comes back
// field by field, for a table of chosen cases and for random lists.
#include "subst_fixture.h"

#include "plandata/auswahlmenge.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace korva;
using namespace subst_tests;

namespace {

constexpr std::size_t kPlans = 32;
constexpr std::size_t kPhases = 16;

class PlanInfoRoundTrip : public SubstTest {
protected:
    PlanInfoRoundTrip()
    {
        TSchuljahr& s = ctx.Schuljahr;
        s.von = Date(2026, 8, 1);
        s.bis = Date(2027, 7, 31);
        s.Phasenbeginn = s.von;
        s.Phasenende = s.bis;
    }
    void setPhaseDays(std::size_t phase, const std::function<bool(std::int32_t)>& member)
    {
        TAuswahlMenge& set = ctx.Schuljahr.Phasentage[phase];
        ClearSet(set);
        for (std::int32_t d = ctx.Schuljahr.Phasenbeginn; d <= ctx.Schuljahr.Phasenende; ++d)
            AssignSetMember(static_cast<std::size_t>(d - ctx.Schuljahr.Phasenbeginn + 1), set, member(d));
    }
    // The list written to "planinfo.vt" and read by another workstation: what differs, entry by
    // entry and phase by phase (the days of the phase range only).
    std::string differencesAfterRoundTrip()
    {
        if (!SavePlanInfoFile(ctx))
            return "not written";
        SubstContext reader(1);
        reader.Schuljahr.von = ctx.Schuljahr.von;
        reader.Schuljahr.bis = ctx.Schuljahr.bis;
        reader.Schuljahr.Phasenbeginn = ctx.Schuljahr.Phasenbeginn;
        reader.Schuljahr.Phasenende = ctx.Schuljahr.Phasenende;
        if (!ReadPlanInfoFile(reader, dataFile(kPlanInfoFileName)))
            return "not read";
        std::string diff;
        auto note = [&](std::string what) { diff += (diff.empty() ? "" : "; ") + what; };
        for (std::size_t i = 0; i < kPlans; ++i) {
            const tstundenplaninfo& was = ctx.Stundenplaene[i];
            const tstundenplaninfo& now = reader.Stundenplaene[i];
            const std::string at = "timetable " + std::to_string(i) + " ";
            if (now.Dateiname != was.Dateiname)
                note(at + "file \"" + was.Dateiname + "\" -> \"" + now.Dateiname + "\"");
            if (now.Aktiv != was.Aktiv)
                note(at + "active " + std::to_string(was.Aktiv) + " -> " + std::to_string(now.Aktiv));
            // An entry without a file keeps no period.
            if (!was.Dateiname.empty() && (now.Von != was.Von || now.Bis != was.Bis))
                note(at + "period " + std::to_string(was.Von) + ".." + std::to_string(was.Bis) + " -> " +
                     std::to_string(now.Von) + ".." + std::to_string(now.Bis));
        }
        for (std::size_t n = 0; n < kPhases; ++n) {
            std::size_t changed = 0;
            for (std::int32_t d = ctx.Schuljahr.Phasenbeginn; d <= ctx.Schuljahr.Phasenende; ++d) {
                const std::size_t bit = static_cast<std::size_t>(d - ctx.Schuljahr.Phasenbeginn + 1);
                changed += IsSetMember(bit, ctx.Schuljahr.Phasentage[n]) != IsSetMember(bit, reader.Schuljahr.Phasentage[n]);
            }
            if (changed)
                note("phase " + std::to_string(n) + ": " + std::to_string(changed) + " days changed");
        }
        return diff;
    }
};

} // namespace

// One timetable list with every kind of entry: files named absolutely, relatively, with blanks,
// umlauts and an equals sign, active and not, open-ended, with and without a file; phases of
// every day, of no day, of a few days, of all days but a few, of the weekdays of one week.
TEST_F(PlanInfoRoundTrip, EveryEntryAndPhaseTheOrganisationMakesReadsBack)
{
    const std::int32_t begin = ctx.Schuljahr.von;
    struct Plan {
        const char* file;
        bool active;
        std::int32_t from;
        std::int32_t to;
    };
    const Plan plans[] = {
        {"/schule/stundenplan/herbst.BAL", true, begin, begin + 120},
        {"Fr\xFChling 2027.BAL", true, begin + 121, kOpenEnd},
        {"/home/planer/Pl\xE4ne/Stand=2.BAL", false, begin + 10, begin + 11},
        {"", true, 0, kOpenEnd},
        {"", false, begin, begin + 3},
        {"C:\\Schule\\alt.BAL", false, 0, kOpenEnd},
        {"/schule/ein tag.BAL", true, begin + 200, begin + 200},
    };
    for (std::size_t i = 0; i < kPlans; ++i) {
        const Plan& p = plans[i % std::size(plans)];
        tstundenplaninfo& t = ctx.Stundenplaene[i];
        t.Dateiname = p.file;
        t.Aktiv = p.active;
        t.Von = p.from;
        t.Bis = p.to;
    }
    setPhaseDays(0, [](std::int32_t) { return true; });
    setPhaseDays(1, [](std::int32_t) { return false; });
    setPhaseDays(2, [&](std::int32_t d) { return d == begin || d == begin + 30 || d == ctx.Schuljahr.Phasenende; });
    setPhaseDays(3, [&](std::int32_t d) { return d != begin + 7 && d != begin + 8; });
    setPhaseDays(4, [&](std::int32_t d) { return d >= begin + 14 && d < begin + 19; });
    setPhaseDays(5, [&](std::int32_t d) { return (d - begin) % 2 == 0; });
    for (std::size_t n = 6; n < kPhases; ++n)
        setPhaseDays(n, [&](std::int32_t d) { return (d - begin) % static_cast<std::int32_t>(n) == 0; });
    EXPECT_EQ(differencesAfterRoundTrip(), "");
}

// Random timetable lists: entries with or without files, active or not, periods anywhere in
// the school year; phases of random day sets, sparse and dense.
TEST_F(PlanInfoRoundTrip, RandomListsReadBackAsWritten)
{
    std::mt19937 random(20261214);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::int32_t begin = ctx.Schuljahr.Phasenbeginn, end = ctx.Schuljahr.Phasenende;
    const char* const names[] = {"a.BAL", "/schule/Plan 1.BAL", "\xD6" "stlich.BAL", "x=y.BAL", "../plan.BAL"};
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < kPlans; ++i) {
            tstundenplaninfo& t = ctx.Stundenplaene[i];
            t.Dateiname = uniform(0, 3) == 0 ? std::string() : names[uniform(0, 4)] + std::to_string(i);
            t.Aktiv = static_cast<std::uint8_t>(uniform(0, 1));
            t.Von = uniform(0, 1) ? 0 : uniform(begin, end);
            t.Bis = uniform(0, 2) == 0 ? kOpenEnd : uniform(t.Von, end);
        }
        for (std::size_t n = 0; n < kPhases; ++n) {
            const int density = uniform(0, 100);
            setPhaseDays(n, [&](std::int32_t) { return uniform(1, 100) <= density; });
        }
        const std::string diff = differencesAfterRoundTrip();
        EXPECT_EQ(diff, "") << "round " << round;
        if (!diff.empty())
            break;
    }
}
