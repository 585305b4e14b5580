/*
 * Covers the logic behind the ASV import: which base data stay ticked, how the file names follow
 * from one chosen file, what the status text reports, and how a conversion and its comparison
 * lists come out. AsvFiles and AsvReadChoices steer ReadAsvFiles, which fills a tasvdaten;
 * ConvertAsvData also reads the files and builds the new plan in Zielplan, while the base plan
 * must stay as it was. The expected German texts are Windows-1252, hence the hex escapes. Two
 * fixtures set values in programState() before their tests run.
 */
#include "exchange_admin/asv_interface_logic.h"

#include "checks/plan_matching.h"
#include "coupled_plan_fixture.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "planfile/plan_loading.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using namespace korva::exchange;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::PlanDifferences;
using testing_support::TempDir;

namespace {

const std::filesystem::path kFixturesPath = std::filesystem::path(testing_support::fixturesDir()) / "exchange_admin";

// Gives a path in the same text form as the names in AsvFiles, so that the two can be compared as
// strings.
std::string text(const std::filesystem::path& p)
{
    return SettingsTextFromPath(p);
}

TEST(AsvKeptElements, DependenciesBetweenTheBoxes)
{
    struct Case {
        const char* what;
        KeptBox box;
        bool checked;
        KeptElements start;
        KeptElements expected;
    };
    // The eight positions are rooms, subjects, teachers, classes, units, replaceTeachers,
    // timetables and supervisions, as in the tuple below. Units need subjects, teachers and
    // classes, and timetables need units. Unticking subjects therefore also clears units,
    // replaceTeachers and timetables, whereas ticking timetables sets everything except
    // replaceTeachers, which is never ticked as a side effect here.
    const KeptElements all{true, true, true, true, true, true, true, true};
    const Case cases[] = {
        {"unticking subjects drops units and timetables", KeptBox::Subjects, false, all,
         {true, false, true, true, false, false, false, true}},
        {"unticking teachers likewise", KeptBox::Teachers, false, all, {true, true, false, true, false, false, false, true}},
        {"unticking classes likewise", KeptBox::Classes, false, all, {true, true, true, false, false, false, false, true}},
        {"ticking units keeps what they need", KeptBox::Units, true, KeptElements{false, false, false, false, false, false, false, false},
         {false, true, true, true, true, false, false, false}},
        {"unticking units drops timetables", KeptBox::Units, false, all, {true, true, true, true, false, false, false, true}},
        {"ticking timetables keeps everything they need", KeptBox::Timetables, true, KeptElements{},
         {true, true, true, true, true, false, true, true}},
        {"rooms stand alone", KeptBox::Rooms, false, all, {false, true, true, true, true, true, true, true}},
        {"supervisions stand alone", KeptBox::Supervisions, false, all, {true, true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptElements kept = c.start;
        SetKept(kept, c.box, c.checked);
        // Lists each field by hand: a field added to KeptElements must be added here too, or a
        // wrong value in it would go unnoticed.
        const auto tuple = [](const KeptElements& k) {
            return std::tuple(k.rooms, k.subjects, k.teachers, k.classes, k.units, k.replaceTeachers, k.timetables,
                              k.supervisions);
        };
        EXPECT_EQ(tuple(kept), tuple(c.expected));
        EXPECT_EQ(ReplaceTeachersOffered(kept), kept.units);
    }
    KeptElements kept;
    EXPECT_EQ(SupervisionBoxCaption(kept), "Aufsichtenraster");
    SetKept(kept, KeptBox::Timetables, true);
    // The literal is broken after \xE4 because a hex escape takes in every hex digit that follows,
    // and the f of "ften" is one. The other split literals here have the same reason.
    EXPECT_EQ(SupervisionBoxCaption(kept), "Aufsichten mit Lehrkr\xE4" "ften");
}

TEST(AsvFileNames, TheLessonFileNamesTheOthers)
{
    AsvFiles files = DefaultAsvFiles("/prog");
    EXPECT_EQ(files.lessons, "/prog/stdplan.txt");
    EXPECT_EQ(files.subjects, "/prog/STDFACH.txt");
    DeriveFromLessonFile(files, "/asv/stdplan.xml");
    EXPECT_EQ(files.teachers, "/asv/STDLEHR.xml");
    EXPECT_EQ(files.classes, "/asv/STDKLAS.xml");
    EXPECT_EQ(files.railLinks, "/asv/STDKURSSCHIE.xml");
    EXPECT_EQ(files.gradeExport, "/asv/export.xml");
    // The teacher file itself may have any name; just its folder and extension are passed on to
    // the subject and class files.
    DeriveFromTeacherFile(files, "/other/lehrer.txt");
    EXPECT_EQ(files.subjects, "/other/STDFACH.txt");
    EXPECT_EQ(files.classes, "/other/STDKLAS.txt");
}

TEST(AsvFileNames, ALowerCaseFileSetIsFoundAndRead)
{
    const std::filesystem::path folder = kFixturesPath / "asv_lower_case";
    AsvFiles files;
    // The names looked for are in capitals, such as STDLEHR.txt, but the spelling found in the
    // folder has to win. Where the file system tells upper from lower case, the capital name would
    // not open the file.
    DeriveFromLessonFile(files, text(folder / "stdplan.txt"));
    EXPECT_EQ(files.teachers, text(folder / "stdlehr.txt"));
    EXPECT_EQ(files.subjects, text(folder / "stdfach.txt"));
    EXPECT_EQ(files.classes, text(folder / "stdklas.txt"));
    EXPECT_EQ(files.pupils, text(folder / "STDSCHU.txt")) << "a file not there keeps the name looked for";

    tdaten2 base;
    tasvdaten d(&base);
    const AsvReadResult r = ReadAsvFiles(d, kAsvImportTab, files, AsvReadChoices{});
    ASSERT_TRUE(r.mainFileRead) << r.text;
    EXPECT_EQ(r.text.find("kann nicht gelesen werden"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(files.teachers + " enth\xE4lt 2 verwendete Lehrkr\xE4" "fte"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(files.subjects + " enth\xE4lt 2 verwendete F\xE4" "cher"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(files.classes + " enth\xE4lt 2 verwendete Klassen"), std::string::npos) << r.text;
    // With false the call looks up without adding, and 0 means not found. The ASSERT stops the
    // test before entry 0 is taken for a real teacher.
    const std::int32_t t = d.FindOrAddTeacher("M\xFCller", false);
    ASSERT_NE(t, 0);
    EXPECT_EQ(d.Lehrer[t].Sollwochenstunden, 24);
    EXPECT_EQ(d.Faecher[d.FindOrAddSubject("D", "1", "D", false)].Name, "Deutsch");
    const std::int32_t k = d.FindOrAddClass("5A", "", "GY", "0815", false);
    ASSERT_NE(k, 0);
    EXPECT_EQ(d.Klassen[k].Jahrgang, 5);
    EXPECT_EQ(d.Klassen[k].Klassenleitung, "Lang");
}

TEST(AsvReadStatus, WhatTheReadersLostOrChangedIsShown)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string lessons;
        int elements;
        std::string shown;
    };
    const std::string head = "\"Kennung\",\"Schulnummer\",\"Schulart\",\"Klasse\"\r\n";
    // The three faults are handled differently. Bytes that are not UTF-8 cost the whole row, so
    // both rows go and 0 elements remain. Hours out of range cost only the value: 999999 becomes 2
    // and the element stays. A control character in the teacher's name leaves 1 of 2 elements.
    // That last text needs the s suffix, since a plain literal would end at its embedded zero
    // byte.
    const Case cases[] = {
        {"Windows-1252 instead of UTF-8",
         head + "\"1\",\"0815\",\"GY\",\"5A\",\"\",\"D\",\"1\",\"M\xFCller\",\"4\"\r\n"
                "\"1\",\"0815\",\"GY\",\"5A\",\"\",\"M\",\"1\",\"M\xFCller\",\"4\"\r\n",
         0,
         "2 Zeilen von stdplan.txt sind kein g\xFCltiges UTF-8 und wurden nicht gelesen: Zeile 2, 3. Die Datei ist "
         "vermutlich in Windows-1252 (ANSI) geschrieben."},
        {"hours out of range", head + "\"1\",\"0815\",\"GY\",\"5A\",\"\",\"D\",\"1\",\"La\",\"999999\"\r\n", 1,
         "stdplan.txt, Zeile 2: Stunden \"999999\" liegt nicht zwischen 0 und 99; stattdessen gilt 2."},
        {"a control character in a short name",
         head + "\"1\",\"0815\",\"GY\",\"5A\",\"\",\"D\",\"1\",\"L\0a\",\"4\"\r\n"s +
             "\"1\",\"0815\",\"GY\",\"5A\",\"\",\"M\",\"1\",\"La\",\"4\"\r\n",
         1, "stdplan.txt, Zeile 2: Lehrkraft \"L?a\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 0) und wird nicht "
            "\xFC" "bernommen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        testing_support::writeFile(dir / "stdplan.txt", c.lessons);
        AsvFiles files;
        DeriveFromLessonFile(files, text(dir / "stdplan.txt"));
        AsvReadChoices choices;
        // The folder holds stdplan.txt alone. With the other files switched off, the status is not
        // mixed with lines about files that cannot be read.
        choices.readTeachers = choices.readSubjects = choices.readClasses = false;
        tdaten2 base;
        tasvdaten d(&base);
        const AsvReadResult r = ReadAsvFiles(d, kAsvImportTab, files, choices);
        EXPECT_EQ(d.Elemente.count, c.elements);
        EXPECT_NE(r.text.find(std::to_string(c.elements) + " Unterrichtseinheiten"), std::string::npos) << r.text;
        // The leading line break demands that the message starts a line of its own.
        EXPECT_NE(r.text.find("\r\n" + c.shown), std::string::npos) << r.text;
        // The tables count from 1, so count itself is the last valid index.
        for (std::int32_t t = 1; t <= d.Lehrer.count; ++t)
            EXPECT_EQ(d.Lehrer[t].Kennung.view().find('\0'), std::string_view::npos);
    }
}

// A folder with a lesson file and a teacher file but no subject, class or pupil file. The tests
// rely on this gap to see how unreadable files are reported, so adding a file here changes the
// expected texts.
struct AsvFolder : ::testing::Test {
    TempDir dir;
    AsvFiles files;
    CoupledPlan base;
    void SetUp() override
    {
        std::filesystem::copy_file(kFixturesPath / "stdplan.txt", dir / "stdplan.txt");
        std::filesystem::copy_file(kFixturesPath / "stdlehr.txt", dir / "stdlehr.txt");
        files = DefaultAsvFiles(dir.path());
        // These values live outside the fixture and outlast a test, so they are set afresh each
        // time instead of relying on what an earlier test left.
        programState().Def_KlStaerke = 32;
        programState().Settings.Def_Koppl = 12;
        programState().Settings.Doppelstundenmodell = 0;
    }
};

TEST_F(AsvFolder, AFileOfAnotherKindIsNamedAsSuchNotAsMissing)
{
    testing_support::writeFile(dir / "unterricht.pdf", "%PDF-1.4\n");
    // The file does exist, so the status must name the wrong kind and the two kinds accepted, not
    // claim that it is missing.
    files.lessons = text(dir / "unterricht.pdf");
    tasvdaten d(&base.plan());
    const AsvReadResult r = ReadAsvFiles(d, kAsvImportTab, files, AsvReadChoices{});
    EXPECT_FALSE(r.mainFileRead);
    EXPECT_EQ(r.text.find("existiert nicht"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("unterricht.pdf ist keine Exportdatei der ASV: erwartet wird ein Text-Export (.txt) oder ein "
                          "XML-Export (.xml)."),
              std::string::npos)
        << r.text;
}

TEST_F(AsvFolder, StatusTextsOfTheFilesRead)
{
    tasvdaten d(&base.plan());
    AsvReadChoices choices;
    // All default files are asked for, but the folder has no subject file. That gives one line of
    // complaint and does not stop the read: mainFileRead depends on the lesson file.
    AsvReadResult r = ReadAsvFiles(d, kAsvImportTab, files, choices);
    EXPECT_TRUE(r.mainFileRead);
    EXPECT_NE(r.text.find(files.lessons + " enth\xE4lt\r\n"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("\r\n" + std::to_string(d.Elemente.count) + " Unterrichtseinheiten"), std::string::npos);
    EXPECT_NE(r.text.find("davon "), std::string::npos) << "the fixture has lessons without a teacher";
    EXPECT_NE(r.text.find(files.teachers + " enth\xE4lt "), std::string::npos);
    EXPECT_NE(r.text.find(" verwendete Lehrkr\xE4" "fte"), std::string::npos);
    EXPECT_NE(r.text.find(files.subjects + " kann nicht gelesen werden."), std::string::npos);

    // The subject file is still missing, but as nobody asks for it now, it must not be mentioned.
    // The pupil file is asked for instead and takes its place in the complaint.
    choices.readSubjects = choices.readClasses = false;
    choices.readPupils = true;
    r = ReadAsvFiles(d, kAsvImportTab, files, choices);
    EXPECT_EQ(r.text.find("STDFACH"), std::string::npos);
    EXPECT_NE(r.text.find(files.pupils + " kann nicht gelesen werden."), std::string::npos);

    // An empty name means that nothing has been chosen yet, so the status is a request and not an
    // error. The grade export tab does not look at the lesson file at all and reports on
    // gradeExport.
    files.lessons.clear();
    r = ReadAsvFiles(d, kAsvCompareTab, files, choices);
    EXPECT_FALSE(r.mainFileRead);
    EXPECT_EQ(r.text, "W\xE4hlen Sie die Unterrichtsverteilungsdatei der ASV aus.");
    r = ReadAsvFiles(d, kAsvGradeExportTab, files, choices);
    EXPECT_EQ(r.text, files.gradeExport + " existiert nicht oder kann nicht gelesen werden.");
    EXPECT_FALSE(CanConvert(kAsvGradeExportTab, "base.bal", files));
    EXPECT_FALSE(CanConvert(kAsvImportTab, "base.bal", files));
    // Only the lesson file name changes here, and that alone turns CanConvert from false to true
    // for the import tab.
    DeriveFromLessonFile(files, text(dir / "stdplan.txt"));
    EXPECT_TRUE(CanConvert(kAsvImportTab, "base.bal", files));
    EXPECT_FALSE(CanConvert(kAsvImportTab, "", files)) << "no base file, no conversion";
    EXPECT_FALSE(CanExport(files));
}

TEST_F(AsvFolder, DefaultConversionKeepsBaseDataAndTakesClassesAndUnitsFromAsv)
{
    const auto t = base.teacher("XY");
    const auto k = base.klasse("9z", 9);
    const auto s = base.subject("Mu");
    base.room("R101");
    base.unit(t, k, s);
    // A snapshot taken before the conversion; comparing with it at the end shows whether
    // ConvertAsvData wrote to the plan it was only meant to read.
    const auto before = CopyOf(base.plan());
    tasvdaten d(&base.plan());
    // KeptElements{} is the default choice: teachers, subjects and rooms of the base plan stay,
    // classes and units go. So XY, Mu and R101 must be found in the target, 9z must not, and 5A
    // has to come from the ASV file.
    const AsvConversion r = ConvertAsvData(d, kAsvImportTab, files, AsvReadChoices{}, KeptElements{}, {});
    ASSERT_TRUE(r.converted) << r.status;
    EXPECT_NE(r.status.find("Die Daten aus der ASV wurden erfolgreich integriert."), std::string::npos);
    EXPECT_NE(r.status.find("\"\xDC" "bernehmen\""), std::string::npos);
    const tdaten2& z = *d.Zielplan;
    EXPECT_NE(FindEntityByShortName(z, EntityKind::Teachers, "XY"), 0);
    EXPECT_NE(FindEntityByShortName(z, EntityKind::Rooms, "R101"), 0);
    EXPECT_NE(FindEntityByShortName(z, EntityKind::Subjects, "Mu"), 0);
    EXPECT_EQ(FindEntityByShortName(z, EntityKind::Classes, "9z"), 0) << "classes come from ASV alone";
    EXPECT_NE(FindEntityByShortName(z, EntityKind::Classes, "5A"), 0);
    // XY is still there as a teacher but teaches nothing: 0 means that no unit was found, so the
    // base unit has not come along.
    EXPECT_EQ(FindNextLessonUnit(z, FindEntityByShortName(z, EntityKind::Teachers, "XY"), 0, 0, 1), 0);
    EXPECT_EQ(PlanDifferences(base.plan(), *before), "") << "the base plan is never touched";
    EXPECT_EQ(SuccessStatusTail(kAsvCompareTab),
              "\r\nDie Daten aus der ASV wurden erfolgreich integriert. Sie k\xF6nnen jetzt mit den Daten des "
              "Basisstundenplans verglichen werden.");
}

TEST_F(AsvFolder, ConversionFailingHalfWayLeavesTheBasePlanByteIdentical)
{
    // A full teacher table: the ASV teachers find no room and the conversion stops half way.
    while (base.plan().LehrerZahl < kMaxLehrer)
        base.teacher("T" + std::to_string(base.plan().LehrerZahl));
    // Both states are written with SavePlanFile and compared as files, so any change that is saved
    // with the plan shows up as a differing byte.
    const auto before = dir / "before.BAL";
    const auto after = dir / "after.BAL";
    ASSERT_TRUE(SavePlanFile(base.plan(), before));
    tasvdaten d(&base.plan());
    const AsvConversion r = ConvertAsvData(d, kAsvImportTab, files, AsvReadChoices{}, KeptElements{}, {});
    EXPECT_FALSE(r.converted);
    EXPECT_NE(r.status.find(kConversionFailed), std::string::npos) << r.status;
    EXPECT_NE(r.status.find(files.lessons + " enth\xE4lt"), std::string::npos) << "the files are read again";
    ASSERT_TRUE(SavePlanFile(base.plan(), after));
    EXPECT_EQ(testing_support::readFile(before), testing_support::readFile(after));
}

TEST(AsvTakeOver, ReplacesTheOpenPlanWithACopyOfTheTarget)
{
    CoupledPlan open, target;
    open.teacher("OLD");
    target.unit(target.teacher("NEW"), target.klasse("5a"), target.subject("M"));
    // Equal plans alone would not tell a copy from shared data. That is why a unit of the open
    // plan is changed afterwards and the target looked at again.
    ASSERT_TRUE(ReplacePlanWithCopy(open.plan(), target.plan()));
    EXPECT_EQ(PlanDifferences(open.plan(), target.plan()), "");
    open.plan().unit(1)->Wochenstunden = 9;
    EXPECT_NE(target.plan().unit(1)->Wochenstunden, 9) << "the copy shares nothing";
}

// Base plan: MUE teaches M in 5a for four hours, SCH teaches D for three, and ALT teaches nothing.
// ASV differs in exactly two points, a new teacher for M and one hour more of D, so each
// comparison list has at most one unit to show.
struct AsvComparisonLists : ::testing::Test {
    CoupledPlan base;
    // A pointer because the object is made in SetUp, after the base plan has been filled.
    std::unique_ptr<tasvdaten> d;

    void SetUp() override
    {
        programState().Def_KlStaerke = 32;
        programState().Settings.Def_Koppl = 12;
        const auto k = base.klasse("5a", 5);
        const auto m = base.subject("M"), de = base.subject("D");
        base.unit(base.teacher("MUE"), k, m, 4);
        base.unit(base.teacher("SCH"), k, de, 3);
        base.teacher("ALT");
        d = std::make_unique<tasvdaten>(&base.plan());
        // Chooses all grades; the lists about units leave out classes whose grade is not in this
        // set.
        FillSet(d->Jahrgaenge);
        // ASV: maths now taught by NEU, German by SCH with four hours.
        const std::int32_t klasse = d->FindOrAddClass("5a", "", "GY", "0815", true);
        d->Klassen[klasse].Jahrgang = 5;
        element("NEU", klasse, "M", 4);
        element("SCH", klasse, "D", 4);
        // The order matters. The target begins as a copy of the base plan, loses its classes and
        // units, and is then filled from the ASV elements. Only after that can target and base
        // units be paired, and the comparison lists work from these pairs.
        d->Zielplan = CopyOf(base.plan());
        RemoveNotKept(*d->Zielplan, KeptElements{});
        ASSERT_TRUE(d->ConvertToPlan(false));
        FillCorrespondenceTables(*d);
    }
    void element(std::string_view teacher, std::int32_t klasse, std::string_view subject, int hours)
    {
        tuelement e;
        e.Lehrer = d->FindOrAddTeacher(teacher, true);
        e.Klasse = klasse;
        e.Fach = d->FindOrAddSubject(subject, "1", subject, true);
        // An empty name yields coupling 0, which stands for an uncoupled element.
        e.Koppel = d->FindOrAddCoupling("", true);
        e.Stunden = hours;
        d->Elemente.append(e);
    }
    std::vector<std::string> lines(AsvComparison list) { return ComparisonLines(*d, list); }
};

TEST_F(AsvComparisonLists, ChangedTeacherAndChangedHours)
{
    EXPECT_EQ(lines(AsvComparison::AsvBaseDataMissingInBase),
              (std::vector<std::string>{"Zus\xE4tzl. ASV-Lehrkr\xE4" "fte:", "NEU"}));
    EXPECT_EQ(lines(AsvComparison::BaseDataMissingInAsv),
              (std::vector<std::string>{"Keine Unterschiede zwischen ASV-Grunddaten und Basisdatei-Grunddaten"}))
        << "the kept teachers are in both plans";
    EXPECT_EQ(lines(AsvComparison::ChangedTeacher),
              (std::vector<std::string>{
                  "Unterrichtseinheiten in ASV, deren Lehrkraft gegen\xFC" "ber Basisdatei ge\xE4ndert wurde:",
                  "5a   M       ASV: NEU      Basisdatei: MUE"}));
    EXPECT_EQ(lines(AsvComparison::ChangedHours),
              (std::vector<std::string>{
                  "Unterrichtseinheiten in ASV, deren Stundenzahl gegen\xFC" "ber Basisdatei ge\xE4ndert wurde:",
                  "5a   D    SCH     ASV: 4     (Basisdatei: 3 )"}));
    // The M units of NEU and MUE count as one unit whose teacher changed, so neither side lists it
    // as missing. Only the closing hint remains, which is why the list has a single line.
    const auto missing = lines(AsvComparison::AsvUnitsMissingInBase);
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing.back(), "Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft.")
        << "the changed teacher's unit is paired, so nothing is missing outright";
    EXPECT_EQ(missing.size(), 1u);
    EXPECT_EQ(lines(AsvComparison::BaseUnitsMissingInAsv).back(),
              "Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft.");
}

TEST_F(AsvComparisonLists, ClassesOfGradesNotChosenAreLeftOut)
{
    ClearSet(d->Jahrgaenge);
    // Grade g is member g + 1 of the set, which leaves member 1 for grade 0. The class 5a would
    // need member 6, so its units drop out of the lists.
    IncludeSetMember(11, d->Jahrgaenge); // grade 10 only
    EXPECT_EQ(lines(AsvComparison::ChangedTeacher), (std::vector<std::string>{"Keine ge\xE4nderten Lehrkr\xE4" "fte"}));
    EXPECT_TRUE(lines(AsvComparison::ChangedHours).empty());
    EXPECT_EQ(lines(AsvComparison::AsvBaseDataMissingInBase),
              (std::vector<std::string>{"Zus\xE4tzl. ASV-Lehrkr\xE4" "fte:", "NEU"}))
        << "teachers are listed whatever their grades";
}

TEST_F(AsvComparisonLists, NoDifferencesWhenThePlansAgree)
{
    d->Zielplan = CopyOf(base.plan());
    // The pairs were made for the target plan that has just been replaced, so they must be built
    // again before any list is asked for.
    FillCorrespondenceTables(*d);
    EXPECT_EQ(lines(AsvComparison::AsvBaseDataMissingInBase),
              (std::vector<std::string>{"Keine Unterschiede zwischen ASV-Grunddaten und Basisdatei-Grunddaten"}));
    EXPECT_EQ(lines(AsvComparison::AsvUnitsMissingInBase),
              (std::vector<std::string>{"Keine Unterschiede zwischen ASV-Unterricht und Basisdatei-Unterricht"}));
    EXPECT_TRUE(lines(AsvComparison::ChangedHours).empty());
}

} // namespace

// A web page or a picture saved as an export is named as what it is: read as an export it gave
// "0 Klassen 0 Lehrkräfte" and a conversion onto an empty school. Nothing is converted and the
// base plan stays byte for byte.
TEST_F(AsvFolder, AWebPageOrAPictureAsExportIsRefusedByName)
{
    // Holds zero bytes, so the length has to come from sizeof, less one for the closing zero. A
    // string made from the pointer alone would stop after the eight signature bytes.
    static const char kPng[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10,\x08,\x02,\0\0\0";
    struct Case {
        const char* file;
        std::string bytes;
        const char* kind;
    };
    // Two of the pages contain commas or quoted values much like export rows, so the file must be
    // known by its beginning and not by whether it can be split into fields. The last case spoils
    // the teacher file only, with the lesson file intact.
    const Case cases[] = {
        {"stdplan.txt",
         "<!DOCTYPE html>\n<html lang=\"de\">\n<head><meta name=\"viewport\" content=\"width=device-width, "
         "initial-scale=1, shrink-to-fit=no\"></head>\n<body>Anmeldung</body>\n</html>\n",
         "eine HTML-Seite"},
        {"stdplan.txt", std::string(kPng, sizeof kPng - 1), "ein PNG-Bild"},
        {"stdlehr.txt", "<html>\n<body>\"a\",\"b\",\"c\"</body>\n</html>\n", "eine HTML-Seite"},
    };
    const auto before = dir / "before.BAL";
    ASSERT_TRUE(SavePlanFile(base.plan(), before));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.kind);
        // Both files are restored in each round so that the damage of one case does not reach the
        // next. overwrite_existing is needed because SetUp has already put them there, and
        // copy_file would otherwise throw.
        std::filesystem::copy_file(kFixturesPath / "stdplan.txt", dir / "stdplan.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(kFixturesPath / "stdlehr.txt", dir / "stdlehr.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        testing_support::writeFile(dir / c.file, c.bytes);
        tasvdaten d(&base.plan());
        const AsvConversion r = ConvertAsvData(d, kAsvImportTab, files, AsvReadChoices{}, KeptElements{}, {});
        EXPECT_NE(r.status.find(std::string("Die Datei ") + c.file + " ist keine Exportdatei der ASV, sondern " + c.kind +
                                ". Sie wird nicht eingelesen; w\xE4hlen Sie die Exportdatei der ASV."),
                  std::string::npos)
            << r.status;
        // Only a wrong lesson file must stop the conversion; for the teacher file just the message
        // is checked. The string_view makes this a comparison of characters, where two char
        // pointers would compare addresses.
        if (std::string_view(c.file) == "stdplan.txt") {
            EXPECT_FALSE(r.converted);
            EXPECT_EQ(r.status.find(" enth\xE4lt"), std::string::npos) << r.status;
        }
        const auto after = dir / "after.BAL";
        ASSERT_TRUE(SavePlanFile(base.plan(), after));
        EXPECT_EQ(testing_support::readFile(before), testing_support::readFile(after));
    }
}
