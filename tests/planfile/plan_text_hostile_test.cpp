#include "plan_builder.h"
#include "planfile_test_support.h"

#include "planfile/plan_text_format.h"
#include "planfile/plan_text_writer.h"

#include "plandata/tdaten2.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <memory>
#include <random>

namespace planfile_tests {
namespace {

using namespace korva;

// Whatever a file held, the plan read from it keeps the record's rules: elements 1..count
// exist and nothing above, references stay within the counts, per-slot arrays fit the week.
::testing::AssertionResult PlanIsSound(const tdaten2& p)
{
    auto fail = [](const std::string& what) { return ::testing::AssertionFailure() << what; };
    // Tables count from 1. With a count of 2 and a capacity of 5, elements 1 and 2 must exist and
    // 3 to 5 must be null. The count is compared first, though the loop itself never goes beyond
    // the capacity.
    auto tableOk = [](const auto& table, std::size_t count, std::size_t capacity) {
        if (count > capacity)
            return false;
        for (std::size_t n = 1; n <= capacity; ++n)
            if ((table[n] != nullptr) != (n <= count))
                return false;
        return true;
    };
    // These checks have to come first: the loops below follow the pointers of elements 1 to count
    // without testing them for null.
    if (!tableOk(p.Lehrer, p.LehrerZahl, kMaxLehrer) || !tableOk(p.Klassen, p.KlassenZahl, kMaxKlassen)
        || !tableOk(p.Raeume, p.RaeumeZahl, kMaxRaeume) || !tableOk(p.Faecher, p.FaecherZahl, kMaxFaecher)
        || !tableOk(p.Einheiten, p.EinheitenZahl, kMaxEinheiten)
        || !tableOk(p.Personenlisten, p.PersonenlistenZahl, kMaxPersonenlisten)
        || !tableOk(p.Schueler, p.SchuelerZahl, kMaxSchueler) || !tableOk(p.Bedingungen, p.BedingungenZahl, kMaxBedingungen)
        || !tableOk(p.Aufsichtsorte, p.AufsichtsorteZahl, kMaxAufsichtsorte)
        || !tableOk(p.Aufsichtszeiten, p.AufsichtszeitenZahl, kMaxAufsichtszeiten)
        || !tableOk(p.Fachraumgruppen, p.FachraumgruppenZahl, kMaxFachraumgruppen)
        || !tableOk(p.Schultypen, p.SchultypenZahl, kMaxSchultypen)
        || !tableOk(p.Lehrergruppen, p.LehrergruppenZahl, kMaxGruppen)
        || !tableOk(p.Raumgruppen, p.RaumgruppenZahl, kMaxGruppen)
        || !tableOk(p.Klassengruppen, p.KlassengruppenZahl, kMaxGruppen))
        return fail("a table does not match its count");
    // Couplings also need an element 0, which tableOk does not look at.
    if (!p.Kopplungen[0] || !tableOk(p.Kopplungen, p.KopplungenZahl, kMaxKopplungen))
        return fail("couplings");
    // These counts are bounded before they are used below as loop limits or as limits for
    // references.
    if (p.SlotZahl > kMaxSlots || p.TageZahl > kMaxTage || p.StundenProTag > kMaxStunden
        || p.SonderstundenMax > kMaxSonderstunden || p.ZeitfilterZahl > kMaxZeitfilter
        || p.AufsichtenZahl > kMaxAufsichten || p.ZeitwunschtabellenZahl > kMaxZeitwunschtabellen
        || p.SchulenZahl > kMaxSchulen || p.ZeitrasterMax > static_cast<int>(kMaxZeitraster))
        return fail("a count beyond its capacity");
    // An entry is a unit (positive), free (0) or a special hour (negative). With 21 special hours
    // and 4 units the range is -21 to 4.
    const auto entryOk = [&](int e) { return e >= -static_cast<int>(p.SonderstundenMax) && e <= p.EinheitenZahl; };
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n) {
        const TLehrer& t = *p.Lehrer[n];
        // The arrays have one element more than there are slots because slot 0 is not used. Their
        // size is checked before the loop indexes them.
        if (t.Plan.size() != p.SlotZahl + 1u || t.Raeume.size() != p.SlotZahl + 1u)
            return fail("teacher slot arrays");
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            // The number of rooms is checked before the loop below uses it to read the room list.
            if (!entryOk(t.Plan[s]) || t.Raeume[s].Anzahl > 4)
                return fail("teacher entry");
            for (std::size_t i = 1; i <= t.Raeume[s].Anzahl; ++i)
                if (!p.room(t.Raeume[s].Raum[i]))
                    return fail("teacher room");
        }
        // Only the upper bound is tested, so 0, meaning no reference, passes here and in the
        // similar checks below.
        if (t.Lehrerraum > p.RaeumeZahl || t.Raumgruppe > p.RaumgruppenZahl)
            return fail("teacher reference");
    }
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        const tkla2& k = *p.Klassen[n];
        if (k.Plan.size() != p.SlotZahl + 1u || k.Slotflags.size() != p.SlotZahl + 1u)
            return fail("class slot arrays");
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (!entryOk(k.Plan[s]))
                return fail("class entry");
        if (k.Klassenraum > p.RaeumeZahl || k.Klassenleiter > p.LehrerZahl || k.Klassenleiter2 > p.LehrerZahl
            || k.Stammklasse > p.KlassenZahl || k.Schultyp > p.SchultypenZahl || k.Zeitraster > kMaxZeitraster)
            return fail("class reference " + std::string(k.Kuerzel));
    }
    for (std::size_t n = 1; n <= p.FaecherZahl; ++n) {
        const TFach& f = *p.Faecher[n];
        if (f.Fachgruppe > p.FaecherZahl || f.Fachraumgruppe > p.FachraumgruppenZahl || f.Fakultas > p.PersonenlistenZahl)
            return fail("subject reference");
    }
    for (std::size_t n = 1; n <= p.EinheitenZahl; ++n) {
        const TEinheit& e = *p.Einheiten[n];
        // Teacher, subject, class and next unit of the ring must be found through their lookups,
        // whereas the references after them may be 0.
        if (!p.teacher(e.Lehrer) || !p.subject(e.Fach) || !p.schoolClass(e.Klasse) || !p.unit(e.Ringnachfolger)
            || e.Kopplung > p.KopplungenZahl || e.Raum > p.RaeumeZahl || e.Bedingung > p.BedingungenZahl
            || e.Schuelerliste > p.PersonenlistenZahl || e.Zeitwunschtabelle > p.ZeitwunschtabellenZahl
            || e.Fachraumgruppe > p.FachraumgruppenZahl)
            return fail("unit reference " + std::to_string(n));
        for (std::size_t i = 1; i <= 4; ++i)
            if (e.Betreut[i] > p.EinheitenZahl)
                return fail("supervised unit");
    }
    for (std::size_t n = 1; n <= p.BedingungenZahl; ++n)
        for (std::size_t i = 1; i <= 6; ++i)
            if (p.Bedingungen[n]->Einheiten[i] > p.EinheitenZahl)
                return fail("condition unit");
    for (std::size_t n = 1; n <= p.AufsichtenZahl; ++n) {
        // Supervisions are stored by value, not as pointers, so there is no table of null elements
        // to check and the count alone was bounded above.
        const TAufsicht& a = p.Aufsichten[n];
        if (a.Ort > p.AufsichtsorteZahl || a.Zeit > p.AufsichtszeitenZahl || a.Lehrer > p.LehrerZahl
            || a.Slot > p.SlotZahl)
            return fail("supervision reference");
    }
    for (std::size_t n = 1; n <= p.FachraumgruppenZahl; ++n)
        for (std::size_t i = 1; i <= p.Fachraumgruppen[n]->Anzahl; ++i)
            if (!p.room(p.Fachraumgruppen[n]->Raeume[i]))
                return fail("subject-room group");
    return ::testing::AssertionSuccess();
}

// Damaged files make the repairs report class grids set back to 0: every box gets OK.
class AnswerEveryBox final : public platform::DialogService {
public:
    // The previous service is remembered before this one takes its place; the other way round it
    // would remember itself. The destructor puts it back, so no pointer to a destroyed object
    // stays registered.
    AnswerEveryBox() : m_previous(&platform::dialogs()) { platform::setDialogService(this); }
    ~AnswerEveryBox() override { platform::setDialogService(m_previous); }
    platform::Button message(const platform::Message&) override { return platform::Button::Ok; }
    int modal(const platform::ModalRequest&) override
    {
        // The failure is recorded without stopping the test, and the 0 lets the caller carry on.
        ADD_FAILURE() << "no window while a plan file is read";
        return 0;
    }

private:
    platform::DialogService* m_previous;
};

class PlanFileHostileInput : public PlanFileTest {
protected:
    // As a member of the derived fixture it is installed after the base fixture is set up and
    // removed before that is torn down.
    AnswerEveryBox boxes;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

TEST_F(PlanFileHostileInput, OutlandishLinesAreRefusedOrCutToSize)
{
    const std::string huge(5000, 'V');
    // The tag and 200 more fields, far beyond the 50 that one line is split into.
    std::string manyFields = "\"G1\"";
    for (int i = 0; i < 200; ++i)
        manyFields += ",\"R1\"";
    // The lines mix texts of 5000 characters, numbers with too many digits, negative counts, names
    // that refer to themselves or repeat, a stray FF byte and a tag with an open quote. The last
    // line holds a NUL and is given with its length, since the string would otherwise end at the
    // A.
    const std::vector<std::string> lines = {
        "\"T1\",\"Mo\",\"Montag\",\"" + huge + "\",\"" + std::string(300, 'P') + "\",\"" + huge + "\"",
        "\"T2\",\"" + huge + "\",\"" + huge + "\"",
        "\"S1\",\"1\",,\"99999999:99\",\"-5:00\"",
        "\"S99999999999999999999\",\"x\"",
        "\"TR1\xFF\"",
        "\"Q1\",\"q\",\"" + huge + "\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\"",
        "\"MP\",\"999999\",\"-4\",\"99\"",
        "\"E1\",\"" + huge + "\"",
        "\"L1\",\"Ab\",,,,,\"1e300\",\"-1e300\",\"nan\",\"inf\",,\"-5\",,,\"-999\",\"999\",\"99\"",
        "\"LQ1\",\"Ab\",\"" + huge + "\",\"9\",\"9\",\"9\",\"9\",\"9\",\"9\",\"9\",\"9\",\"9\"",
        "\"LG99999\",\"x\"",
        "\"LG1\",\"x\",,,,\"Ab\",\"Ab\",\"Ab\"",
        "\"R1\",\"R1\",,,\"-1\"",
        manyFields,
        "\"F1\",\"M\",,,,,\"-9\",,\"M\",\"-9\",,\"99999\",\"F\",\"Y-5\",\"@@-|\xFE|M\"",
        "\"K1\",\"5a\",,,\"R1\",\"Ab\",\"Ab\",,\"-1\",\"999\",,,,,\"5a\",\"-9\",\"999\",,,\"-1\",,,,\"99\"",
        "\"KD1\",\"5a\",\"" + huge + "\",\"DDDD\",\"x\",\"x\",\"x\",\"x\",\"x\",\"x\"",
        "\"X999999999999\",\"x\"",
        "\"X21\",\"" + huge + "\",\"" + huge + "\",\"" + huge + "\"",
        "\"Y5\",\"99999999999\",\"-99999999999\"",
        "\"O1\",\"" + huge + "\",\"-5\"",
        "\"Z1\",\"Z\",,\"" + huge + "\",\"99:99\",\"-1\"",
        "\"A1\",\"x\",\"Z\",\"Ab\",\"-1\",,\"" + huge + "\"",
        "\"AV1\",\"99999:99999\",\"-1:-1\"",
        "\"J1\",\"" + huge + "\",\"x\",\"x\"",
        "\"U1\",\"Ab\",\"M\",\"5a\",\"" + huge + "\",\"999\",\"-9\",,,,,,,,\"99\",\"R1\",\"999\",\"999\",\"999\",\"999\",,"
            "\"Ab|M|5a|Ab|M|5a|Ab|M|5a|Ab|M|5a|Ab|M|5a\",\"F\",\"Y99999\",\"" + huge + "\",\"99999\",\"99999\"",
        "\"B1\",\"B\",\"z\",\"99\",\"" + huge + "\",\"Ab|M|5a\"",
        "\"VS2047\",\"" + huge + "\"",
        "\"VS99999\",\"1|\"",
        "\"VL",
        "\"PL\",\"Mo 1\",\"Ab\",\"5a\",\"M\",\"R1|R1|R1|R1|R1|R1\",\"fix\"",
        "\"PLS\",\"Mo 2\",\"Ab\",\"" + huge + "\",,\"R1\"",
        "\"PKS\",\"5a\",\"" + std::string(5000, '|') + "\"",
        "\"PRS\",\"R1\",\"Ab|Ab|Ab|" + huge + "\"",
        "\"D1\",\"x\",,,\"99999\"",
        "\"D99999999999\",\"x\"",
        std::string("\"L2\",\"A\0b\"", 11),
    };
    std::string text = PlanFileText({});
    for (const std::string& l : lines)
        text += l + "\n";
    std::vector<std::string> messages;
    // Bad lines must not make the load fail: the reader returns true and keeps what fits.
    ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
    EXPECT_TRUE(PlanIsSound(*plan));
    // The name of 5000 characters given for day 2 is cut to 7.
    EXPECT_EQ(plan->Tage[2].Kuerzel.size(), 7u);
    EXPECT_EQ(plan->Stunden[1].Beginn, kMaxClockMinutes);
    // The start is held at the highest clock time, and the end lies 45 minutes after it although
    // the line asks for -5:00.
    EXPECT_EQ(plan->Stunden[1].Ende, kMaxClockMinutes + 45) << "no wrap-around";
    EXPECT_LE(plan->MittagspauseMax, 24);
    EXPECT_EQ(plan->Einheiten[1]->Zeitwunschtabelle, 0) << "only one wish table exists";
    EXPECT_EQ(plan->Einheiten[1]->Schuelerliste, 0);
    EXPECT_EQ(plan->Klassen[1]->Stammklasse, 0) << "a class is no partial class of itself";
    // The group's line names the teacher "Ab" three times.
    EXPECT_EQ(plan->Lehrergruppen[1]->Anzahl, 1) << "a member counts once";
}

TEST_F(PlanFileHostileInput, DamagedCopiesOfAPlanFileNeverBreakThePlan)
{
    auto original = std::make_unique<tdaten2>();
    BuildFullPlan(*original);
    PlanFileSettings settings;
    // The same settings serve for the file to be damaged and for every later save, so a difference
    // between two saves cannot come from them.
    settings.scrambleRemarks = settings.scramblePupilNames = false;
    const std::string file = BuildPlanText(*original, settings);
    // The fixed seed brings the same damage in every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(20240917);
    for (int round = 0; round < 300; ++round) {
        std::string text = file;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The first 60 bytes stay untouched. They contain the 50 fixed characters of the
            // header, and damage there would have the whole file refused. Each edit works on the
            // text as the one before left it, so the size is taken anew.
            const std::size_t at = 60 + random() % (text.size() - 60);
            switch (random() % 5) {
            case 0: text[at] = static_cast<char>(random()); break;                  // a byte
            // Up to 39 bytes; near the end of the text erase stops at the end by itself.
            case 1: text.erase(at, random() % 40); break;                            // a cut
            case 2: text.insert(at, text.substr(random() % text.size(), random() % 200)); break; // a copy
            case 3: text[at] = "\",|\r\n"[random() % 5]; break;                     // a separator
            // The cast lets negative numbers occur as well: 4000000000 becomes -294967296.
            case 4: text.insert(at, std::to_string(static_cast<int>(random()))); break;
            }
        }
        std::vector<std::string> messages;
        // The same plan object is used in every round, so each load also has to clear away what
        // the damaged file before it left behind.
        ASSERT_TRUE(ReadPlanText(*plan, text, &messages)) << round;
        ASSERT_TRUE(PlanIsSound(*plan)) << "round " << round;
        // What was read is written again; after one more load and save, which may repair it
        // further, the file stays the same.
        auto cycle = [&](const std::string& in) {
            // Each cycle loads into a fresh plan, so nothing but the text is carried from one save
            // to the next.
            auto next = std::make_unique<tdaten2>();
            EXPECT_TRUE(ReadPlanText(*next, in, nullptr));
            return BuildPlanText(*next, settings);
        };
        // The very first save is not compared, because loading it may still repair something. Only
        // the saves after the first and the second reload have to agree.
        const std::string once = cycle(BuildPlanText(*plan, settings));
        const std::string twice = cycle(once);
        if (twice != once) {
            // The failure names where the two saves part, so that nothing is written outside
            // the test's own folders.
            const std::size_t at = static_cast<std::size_t>(
                std::mismatch(once.begin(), once.end(), twice.begin(), twice.end()).first - once.begin());
            // The window shows 160 bytes from 80 before the difference: a difference at byte 500
            // shows 420 to 579, one at byte 30 starts at 0. The start never lies beyond either
            // text, as the difference is at most the length of the shorter one.
            const std::size_t from = at < 80 ? 0 : at - 80;
            FAIL() << "round " << round << ": the saves differ from byte " << at << "\nonce:  "
                   << once.substr(from, 160) << "\ntwice: " << twice.substr(from, 160);
        }
    }
}

} // namespace
} // namespace planfile_tests
