/*
 * Checks how ReadPlanText turns the lines for units, couplings, conditions, special hours,
 * filters, lists and supervisions into a tdaten2, and which German messages it gives for lines it
 * refuses or corrects. Each test hands quoted, comma-separated lines to the fixture's read(),
 * which puts them behind a fixed set of teachers, subjects and classes, and then looks the results
 * up by number. For units, filters and lists those numbers follow the order of the accepted lines,
 * not the number in the tag, so a refused line shifts what comes after it. Names may also refer to
 * lines further down, so several expectations concern links that can only be made late.
 */
#include "plan_builder.h"
#include "planfile_test_support.h"

#include "plandata/tdaten2.h"

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

// googletest builds a new fixture object for each test, so each one starts with its own tdaten2.
class PlanFileUnitLines : public PlanFileTest {
protected:
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Teachers Ab, Cd and Ef become 1 to 3, subjects M and D 1 and 2, classes 5a and 5b 1 and 2.
    // The numbers expected in the tests rest on this order, so an entry added in front would shift
    // them.
    ReadResult read(std::vector<std::string> lines)
    {
        std::string text = PlanFileText({"\"L1\",\"Ab\"", "\"L2\",\"Cd\"", "\"L3\",\"Ef\"", "\"F1\",\"M\"",
                                         "\"F2\",\"D\"", "\"K1\",\"5a\"", "\"K2\",\"5b\""});
        for (const std::string& l : lines)
            text += l + "\r\n";
        ReadResult r;
        r.ok = ReadPlanText(*plan, text, &r.messages);
        return r;
    }
};

// The built-in special hours reach up to 20; above that a tag only announces a new entry, so X21,
// X25 and X30 become 21, 22 and 23. X31 repeats the short name Konf and is refused, so the maximum
// stays 23.
TEST_F(PlanFileUnitLines, UserSpecialHoursAreNumberedInFileOrder)
{
    auto r = read({"\"X3\",\"x\",\"Block\",\"KL\"", "\"X4\",\"x\",\"Sprech\",\"KRDP\"", "\"X21\",\"Konf\"",
                   "\"X25\",\"Ausfl\",\"Ausflug\",\"kh\"", "\"X30\",\"Rat\",,\"u\"", "\"X31\",\"Konf\"", "\"X-1\",\"a\"",
                   "\"X5\"", "\"U1\",\"Ab\",\"M\",\"5a\"", "\"PLS\",\"Mo 1\",\"Ab\",\"Ausfl\""});
    EXPECT_EQ(plan->SonderstundenMax, 23);
    EXPECT_EQ(plan->Sonderstunden[22].Kuerzel, "Ausfl");
    // Flag letters count in either case here: kh works as well as the KRDP of special hour 4.
    EXPECT_EQ(plan->Sonderstunden[22].Flags, kSonderK | kSonderH);
    EXPECT_EQ(plan->Sonderstunden[23].Flags, kSonderU);
    EXPECT_EQ(plan->Sonderstunden[3].Name, "Block");
    EXPECT_EQ(plan->Sonderstunden[3].Kuerzel, " ++++") << "built-in short names stay";
    EXPECT_EQ(plan->Sonderstunden[3].Flags, 0) << "flags of special hour 3 are not read";
    EXPECT_EQ(plan->Sonderstunden[4].Flags, kSonderK | kSonderR | kSonderD | kSonderP);
    EXPECT_TRUE(HasMessage(r.messages, "X31 Sonderstunde Konf bereits vorhanden"));
    // The umlauts are single bytes, as in the messages themselves. A hex escape swallows all hex
    // digits that follow it, so a letter from a to f right after \xFC would need a split literal.
    EXPECT_TRUE(HasMessage(r.messages, "X-1 Ung\xFCltige Sonderstundennummer"));
    EXPECT_TRUE(HasMessage(r.messages, "X5 Ung\xFCltiges Sonderstundenk\xFCrzel"));
    // A plan entry holds a special hour as its negated number. The PLS line finds Ausfl by name,
    // and that entry became 22 although its tag says X25.
    EXPECT_EQ(plan->Lehrer[1]->Plan[1], -22);
}

// U2 repeats the triple of U1, U4 names an unknown teacher and U5 has no class. Only U1, U3 and U6
// remain, as units 1, 2 and 3, so U6 is found at Einheiten[3].
TEST_F(PlanFileUnitLines, UnitsNeedKnownNewTriples)
{
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\",,\"4\",\"x\",\"300\",,,,,,,,,\"5\",\"1\",\"0\",\"0\"",
                   "\"U2\",\"Ab\",\"M\",\"5a\"", "\"U3\",\"Ab\",\"M\",\"5b\"", "\"U4\",\"Zz\",\"M\",\"5b\"",
                   "\"U5\",\"Ab\",\"M\"", "\"U6\",\"Cd\",\"D\",\"5a\",,\"0\",,,,,\"rGkPBbIlf\",\"Cd\",\"Dt\",\"5a\",,,,,,,\"FPBTx\""});
    ASSERT_EQ(plan->EinheitenZahl, 3);
    const TEinheit& e = *plan->Einheiten[1];
    EXPECT_EQ(e.Wochenstunden, 4);
    EXPECT_EQ(e.KlassenDeputat, 4) << "no integer: the weekly hours";
    // The 300 is limited to 255; plain truncation to a byte would give 44.
    EXPECT_EQ(e.LehrerDeputat, 255);
    // The line ends in 5, 1, 0 and 0. Four weekly hours hold at most two double periods, so 5
    // comes down to 2, the maximum of 1 is lifted to that minimum, and the zeros become 1.
    EXPECT_EQ(e.MinDoppelstunden, 2);
    EXPECT_EQ(e.MaxDoppelstunden, 2);
    EXPECT_EQ(e.Blockgroesse, 1);
    EXPECT_EQ(e.MaxProTag, 1);
    // An uncoupled unit is its own successor, so the ring is closed even with one member.
    EXPECT_EQ(e.Ringnachfolger, 1);
    EXPECT_TRUE(HasMessage(r.messages, "U2 Unterrichtseinheit Ab/M/5a existiert bereits"));
    EXPECT_TRUE(HasMessage(r.messages, "U4 Unvollst\xE4ndige Unterrichtseinheit Zz/M/5b"));
    EXPECT_TRUE(HasMessage(r.messages, "U5 Unvollst\xE4ndige Unterrichtseinheit Ab/M/"));
    const TEinheit& f = *plan->Einheiten[3];
    // A weekly hour count of 0 is raised to 1.
    EXPECT_EQ(f.Wochenstunden, 1);
    // B and b set different bits, 0x100 and 0x200, so the case of a letter matters in this field.
    EXPECT_EQ(f.Flags, 1 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200 | 0x40);
    EXPECT_EQ(f.PoolIgnorieren, 1);
    EXPECT_EQ(f.DeputatFixiert, 1);
    EXPECT_EQ(f.BewertungIgnorieren, 0) << "only an upper-case L";
    EXPECT_EQ(f.LehrerBezeichner, "") << "the teacher's own print name";
    EXPECT_EQ(f.FachBezeichner, "Dt");
    EXPECT_EQ(f.KlassenBezeichner, "5a");
    // F, P, B and T together give 15; the unknown x adds nothing.
    EXPECT_EQ(f.Setzflags, 15);
}

// p1 joins units of 2, 2 and 3 hours and is dissolved as a whole, even for the two that agree. The
// coupling z has a single member and goes too. In k7 the hours agree and only the 1 in field 17 of
// U5 differs, which brings a message but keeps the coupling.
TEST_F(PlanFileUnitLines, CouplingsOfUnequalHoursAreDissolved)
{
    auto r = read({"\"J1\",\"p1\",\"7\"", "\"U1\",\"Ab\",\"M\",\"5a\",\"p1\",\"2\"", "\"U2\",\"Cd\",\"M\",\"5b\",\"p1\",\"2\"",
                   "\"U3\",\"Ef\",\"M\",\"5a\",\"p1\",\"3\"", "\"U4\",\"Ab\",\"D\",\"5a\",\"k7\",\"2\"",
                   "\"U5\",\"Cd\",\"D\",\"5b\",\"k7\",\"2\",,,,,,,,,,,\"1\"", "\"U6\",\"Ef\",\"D\",\"5a\",\"z\""});
    EXPECT_TRUE(HasMessage(r.messages, "p1 Kopplung mit unterschiedlicher Stundenzahl nicht m\xF6glich"));
    EXPECT_TRUE(HasMessage(r.messages, "k7 Unsaubere Kopplungsparameter sollten korrigiert werden!"));
    // Both values must be reset together: a unit without coupling that kept its old successor
    // would still hang in a ring.
    for (std::size_t u : {1, 2, 3, 6}) {
        EXPECT_EQ(plan->Einheiten[u]->Kopplung, 0) << u;
        EXPECT_EQ(plan->Einheiten[u]->Ringnachfolger, u) << u;
    }
    ASSERT_EQ(plan->KopplungenZahl, 1) << "unused couplings are deleted";
    // J1 created p1 first, so its removal moves k7 down to number 1, and the Kopplung of its units
    // has to follow. No J line names k7; the units alone brought it into being.
    EXPECT_EQ(plan->Kopplungen[1]->Name, "k7");
    EXPECT_EQ(plan->Einheiten[4]->Kopplung, 1);
    EXPECT_EQ(plan->Einheiten[4]->Ringnachfolger, 5);
    EXPECT_EQ(plan->Einheiten[5]->Ringnachfolger, 4);
}

// U1 names unit U2 and condition Bx before their lines have been read, so the names can only
// become numbers after those lines.
TEST_F(PlanFileUnitLines, SupervisedUnitsAndConditionsReferForward)
{
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\",\"j\",,,,,,\"B\",,,,,,,,,,,\"Cd|M|5b|Zz|M|5a|Ef|M|5a\",,,\"Bx\"",
                   "\"U2\",\"Cd\",\"M\",\"5b\",\"j\",,,,,,\"b\",,,,,,,,,,,\"Ab|M|5a\",,,\"Bx\"",
                   "\"U3\",\"Ef\",\"D\",\"5a\",,,,,,,\"B\",,,,,,,,,,,\"Cd|D|5a\"",
                   "\"B1\",\"Bx\",\"z\",\"-9\",\"Ab|M|5a\",\"Ef|D|5a\",\"Ab|D|5b\",,\"Cd|M|5b\"", "\"B2\",\"Bx\"",
                   "\"B3\",\"By\",\"q\"", "\"U9\",\"Ef\",\"M\",\"5b\",,,,,,,,,,,,,,,,,,,,,\"Nope\""});
    const TEinheit& a = *plan->Einheiten[1];
    EXPECT_EQ(a.Betreut[1], 2) << "a unit of a later line";
    // Zz is no teacher, and Ef has M in 5b but not in 5a, so only Cd|M|5b is a unit.
    EXPECT_EQ(a.Betreut[2], 0) << "triples that name nothing give no link";
    EXPECT_EQ(a.Bedingung, 1) << "a condition of a later line";
    EXPECT_EQ(plan->Einheiten[2]->Betreut[1], 1);
    EXPECT_EQ(plan->Einheiten[3]->Betreut[1], 0);
    EXPECT_EQ(plan->Einheiten[3]->Flags & 0x300, 0x100) << "uncoupled units are not checked";
    EXPECT_FALSE(HasMessage(r.messages, "Betreuungsbezug"));
    const TBedingung& b = *plan->Bedingungen[1];
    EXPECT_EQ(b.Art, 8);
    // The weight -9 is limited to -3.
    EXPECT_EQ(b.Gewicht, -3);
    // A condition keeps the places of its triples: the unknown Ab|D|5b leaves 0 at place 3, the
    // empty field takes place 4, and Cd|M|5b therefore stands at 5.
    EXPECT_EQ(b.Einheiten[1], 1);
    EXPECT_EQ(b.Einheiten[2], 3);
    EXPECT_EQ(b.Einheiten[3], 0) << "no such unit in the file";
    EXPECT_EQ(b.Einheiten[5], 2);
    // B2 is refused for its repeated name, so By takes number 2; its unknown kind q reads as 0.
    EXPECT_EQ(plan->Bedingungen[2]->Art, 0);
    EXPECT_TRUE(HasMessage(r.messages, "B2 Ung\xFCltiger Bedingungsname Bx"));
    EXPECT_EQ(plan->Einheiten[4]->Bedingung, 0) << "no condition of that name";
}

// U1 and U2 share coupling j and name each other, so their link holds. U3 and U1 also name each
// other, but U3 has no coupling, so this link goes on both sides. The message gives teacher,
// class, subject, while triples put the subject second.
TEST_F(PlanFileUnitLines, SupervisedPairsMustShareTheirCoupling)
{
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\",\"j\",,,,,,\"B\",,,,,,,,,,,\"Cd|M|5b|Ef|M|5a\"",
                   "\"U2\",\"Cd\",\"M\",\"5b\",\"j\",,,,,,\"b\",,,,,,,,,,,\"Ab|M|5a\"",
                   "\"U3\",\"Ef\",\"M\",\"5a\",,,,,,,\"b\",,,,,,,,,,,\"Ab|M|5a\""});
    EXPECT_TRUE(HasMessage(r.messages, "Ab 5a M Betreuungsbezug nicht herstellbar")) << r.joined();
    const TEinheit& a = *plan->Einheiten[1];
    EXPECT_EQ(a.Betreut[1], 2);
    EXPECT_EQ(a.Betreut[2], 0) << "the partner outside the coupling is unlinked";
    EXPECT_EQ(plan->Einheiten[3]->Betreut[1], 0);
}

TEST_F(PlanFileUnitLines, APairNamedFromOneSideOnlyIsDissolvedOnBothSides)
{
    // U2 carries no mark and names nobody: U1's link to it cannot stand, and U1 loses its mark.
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\",\"j\",,,,,,\"B\",,,,,,,,,,,\"Cd|M|5b\"",
                   "\"U2\",\"Cd\",\"M\",\"5b\",\"j\",,,,,,\"b\"", "\"U3\",\"Ef\",\"M\",\"5a\",\"j\""});
    EXPECT_TRUE(HasMessage(r.messages, "Ab 5a M Betreuungsbezug nicht herstellbar")) << r.joined();
    // The mask 0x300 covers both marks, so U1 must lose its B and U2 its b, along with the link.
    for (std::size_t u = 1; u <= 2; ++u) {
        EXPECT_EQ(plan->Einheiten[u]->Flags & 0x300, 0) << u;
        EXPECT_EQ(plan->Einheiten[u]->Betreut[1], 0) << u;
    }
}

// Units and subjects refer to filters and lists by the sparse numbers of the file, while the plan
// numbers them without gaps. Each reference has to be translated, and one that finds no target
// becomes 0.
TEST_F(PlanFileUnitLines, FiltersListsAndWishTablesAreRenumbered)
{
    auto r = read({"\"Q5\",\"q\"", "\"Y40\",\"3\"", "\"Y7\",\"-1\",\"1\"", "\"Y0\"", "\"Y101\"",
                   "\"VS12\",\"@\"", "\"VL3\",\"Ab|Cd|\"", "\"VX4\",\"\"", "\"V\"", "\"VS0\",\"1|\"",
                   "\"F3\",\"Ph\",,,,,,,,,,\"3\"", "\"F4\",\"Ch\",,,,,,,,,,\"12\"",
                   "\"U1\",\"Ab\",\"M\",\"5a\",,,,,,,,,,,,,,,,,,,\"F\",\"Y7\",,\"12\",\"1\"",
                   "\"U2\",\"Cd\",\"M\",\"5a\",,,,,,,,,,,,,,,,,,,\"F\",\"Y8\",,\"3\",\"2\"", "\"D1\",\"Kurz\""});
    EXPECT_EQ(plan->ZeitfilterZahl, 2);
    // The value -1 sets all 32 bits of the word.
    EXPECT_EQ(plan->Zeitfilter[2].words[0], 0xFFFFFFFFu);
    EXPECT_TRUE(HasMessage(r.messages, "Y0 Ung\xFCltige Zeitfilternummer"));
    EXPECT_TRUE(HasMessage(r.messages, "Y101 Ung\xFCltige Zeitfilternummer"));
    const TEinheit& a = *plan->Einheiten[1];
    EXPECT_EQ(a.ZeitvorgabeWert, 2) << "Y7 is the second filter read";
    EXPECT_EQ(plan->Einheiten[2]->ZeitvorgabeWert, 0) << "no filter Y8";
    // Only VS12 and VL3 create lists, as 1 and 2; VX4, the bare V and VS0 do not count.
    ASSERT_EQ(plan->PersonenlistenZahl, 2);
    EXPECT_EQ(a.Schuelerliste, 1);
    // The entry @ stands for a full set rather than for a name.
    EXPECT_TRUE(IsSetFull(plan->Personenlisten[1]->Menge));
    EXPECT_EQ(plan->Einheiten[2]->Schuelerliste, 0) << "list 3 is a teacher list";
    // A reference must also match the kind of list: subjects take teacher lists, units take pupil
    // lists. List 3 is therefore valid here but not for the unit above.
    EXPECT_EQ(plan->Faecher[3]->Fakultas, 2);
    EXPECT_EQ(plan->Faecher[4]->Fakultas, 0) << "list 12 is a pupil list";
    EXPECT_EQ(a.Zeitwunschtabelle, 1);
    EXPECT_EQ(plan->Einheiten[2]->Zeitwunschtabelle, 0) << "only one wish table exists";
}

// A supervision time overrides the period of the slot: A1 says Di 1, but Pause lies after period
// 3, so period 3 of Tuesday is used. A2 has no time, so its invalid So 1 is replaced by Mo 1.
TEST_F(PlanFileUnitLines, SupervisionsAreReconciledWithTheirTimes)
{
    auto r = read({"\"S1\",\"1\"", "\"O1\",\"Hof\",\"300\"", "\"O2\",\"Hof\"", "\"O3\"", "\"Z1\",\"Pause\",\"nach\",\"3\",\"9:30\",\"9:45\"",
                   "\"Z2\",\"Mittag\",\"x\",\"99\"", "\"Z3\",\"Pause\"", "\"A1\",\"Hof\",\"Pause\",\"Ab\",\"9\",,\"Di 1\"",
                   "\"A2\",\"Hof\",,\"Zz\",,\"in\",\"So 1\"", "\"A3\",,\"Mittag\",\"Cd\""});
    EXPECT_EQ(plan->Aufsichtsorte[1]->Wert, 255);
    EXPECT_TRUE(HasMessage(r.messages, "O2 Ung\xFCltige Ortsbezeichnung Hof"));
    EXPECT_TRUE(HasMessage(r.messages, "O3 Ung\xFCltige Ortsbezeichnung "));
    EXPECT_EQ(plan->Aufsichtszeiten[1]->Lage, 2);
    EXPECT_TRUE(HasMessage(r.messages, "Z2 Fehlerhafte Stunde wird zu 1 korrigiert"));
    EXPECT_EQ(plan->Aufsichtszeiten[2]->Lage, 1);
    EXPECT_TRUE(HasMessage(r.messages, "Z3 Ung\xFCltige Zeitbezeichnung Pause"));
    const TAufsicht& a = plan->Aufsichten[1];
    EXPECT_EQ(a.Slot, plan->slotAt(2, 3)) << "Tuesday, at the period of the time";
    EXPECT_EQ(a.Lage, 2);
    // The count 9 is limited to 5.
    EXPECT_EQ(a.Anzahl, 5);
    EXPECT_EQ(a.Lehrer, 1);
    EXPECT_EQ(plan->Lehrer[1]->Aufsichten[1], 1);
    const TAufsicht& b = plan->Aufsichten[2];
    EXPECT_EQ(b.Slot, 1);
    EXPECT_TRUE(HasMessage(r.messages, "A2 Fehlerhafte Stunde wird zu Mo 1 korrigiert"));
    // An unknown teacher does not discard the supervision; it stays without one.
    EXPECT_EQ(b.Lehrer, 0);
    EXPECT_EQ(plan->Aufsichten[3].Slot, plan->slotAt(1, 1)) << "day 1 at the time's period";
}

TEST_F(PlanFileUnitLines, PresencePresetsAndCouplingLines)
{
    // The values of AV2 fill the periods of day 2 in turn, each as need, colon, weight: 3:25 gives
    // 3 and 25, while 4: falls back to weight 1. The two units give p1 its members, since unused
    // couplings are deleted.
    auto r = read({"\"AV2\",\"3:25\",\"4:\",\"7\",\"x\"", "\"AV9\",\"5\"", "\"J1\",\"p1\",,\"99\"", "\"J2\",\"p1\",\"4\"",
                   "\"J3\"", "\"U1\",\"Ab\",\"M\",\"5a\",\"p1\"", "\"U2\",\"Cd\",\"M\",\"5b\",\"p1\""});
    EXPECT_EQ(plan->SlotVorgaben[plan->slotAt(2, 1)].Bedarf, 3);
    EXPECT_EQ(plan->SlotVorgaben[plan->slotAt(2, 1)].Gewicht, 25);
    EXPECT_EQ(plan->SlotVorgaben[plan->slotAt(2, 2)].Gewicht, 1);
    EXPECT_EQ(plan->SlotVorgaben[plan->slotAt(2, 3)].Bedarf, 7);
    EXPECT_EQ(plan->SlotVorgaben[plan->slotAt(2, 4)].Bedarf, 0);
    ASSERT_EQ(plan->KopplungenZahl, 1);
    EXPECT_EQ(plan->Kopplungen[1]->Wert, 4) << "the second line updates the coupling of that name";
    EXPECT_EQ(plan->Kopplungen[1]->Farbe, 99) << "a missing colour leaves the one before";
    EXPECT_TRUE(HasMessage(r.messages, "J3 Ung\xFCltige Kopplung "));
}

// Fills both tables by one entry too many. The tags carry no numbers, so the order of the lines
// alone decides.
TEST_F(PlanFileUnitLines, FullUnitAndCouplingTablesAreReported)
{
    std::vector<std::string> lines;
    for (int t = 1; t <= 50; ++t)
        lines.push_back("\"L\",\"T" + std::to_string(t) + "\"");
    for (int f = 1; f <= 42; ++f)
        lines.push_back("\"F\",\"F" + std::to_string(f) + "\"");
    // Each n gives a different pair of teacher and subject, such as T1/F1 for 0 and T1/F2 for 50,
    // so no line is refused as a duplicate and the 2048th meets the full table.
    for (int n = 0; n < 2048; ++n) {
        // Neighbours share a name, 0 and 1 taking c0, so each coupling has two members with equal
        // hours and is not dissolved. This makes 550 names; c0 to c510 fill the 511 places and
        // c511 is the first refused.
        const std::string coupling = n < 1100 ? ",\"c" + std::to_string(n / 2) + "\"" : "";
        lines.push_back("\"U\",\"T" + std::to_string(n % 50 + 1) + "\",\"F" + std::to_string(n / 50 + 1)
                        + "\",\"5a\"" + coupling + ",\"2\"");
    }
    auto r = read(lines);
    EXPECT_EQ(plan->EinheitenZahl, 2047);
    EXPECT_TRUE(HasMessage(r.messages, "U Keine weitere Unterrichtseinheit m\xF6glich"));
    EXPECT_TRUE(HasMessage(r.messages, "U Weitere Kopplung c511 kann nicht angelegt werden"));
    EXPECT_EQ(plan->KopplungenZahl, 511);
}

} // namespace
} // namespace planfile_tests
