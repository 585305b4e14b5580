/*
 * Drives the WinLD import wizard, comparison, export wizard and obligation window by calling their
 * click handlers against a small plan. A shared base fixture supplies a temporary program folder,
 * an INI file and the plan, and each derived fixture adds the data its window reads. Modal windows
 * get scripted answers, so a test queues the answer first and only then calls the handler that
 * opens the window. Expected texts are single-byte strings with \x escapes, and a literal is split
 * after an escape when the next letter would count as a hex digit, as in "kr\xE4" "fte".
 */
#include "exchange_admin/qt_winld_import_wizard.h"
#include "exchange_admin/qt_winld_export_wizard.h"
#include "exchange_admin/qt_obligation_import_window.h"
#include "exchange_admin/qt_winld_comparison.h"
#include "exchange_admin/qt_winld_name_grid.h"
#include "exchange_admin/winld_build.h"

#include "coupled_plan_fixture.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "planfile/plan_loading.h"
#include "planviews/qt_selection_window.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace korva;
using namespace korva::exchange;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

// The path is captured by value because the answer runs later, when the caller's temporary path is
// gone. The window arrives as an untyped pointer and is cast without a check, so this answer may
// only be queued where a QFileDialog opens.
std::function<int(void*)> choose(const std::filesystem::path& file)
{
    return [file](void* window) {
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(file.string()));
        return int(QDialog::Accepted);
    };
}

// One line of stdplan.txt: class, subject, teacher, hours and further fields by number.
std::string line(const std::string& klasse, const std::string& fach, const std::string& lehrer, const std::string& hours,
                 std::map<int, std::string> more = {})
{
    // The four named arguments overwrite entries 2 to 5 of the map, so a caller can use it only
    // for the other fields. With "5a", "M", "Mue", "4" the line starts "","5a","M","Mue","4" and
    // goes on with fifteen empty quoted fields.
    more[2] = klasse;
    more[3] = fach;
    more[4] = lehrer;
    more[5] = hours;
    std::string s;
    // Empty fields are written too, as a pair of quotes, so the line has twenty fields whatever is
    // filled and a field keeps its number.
    for (int k = 1; k <= 20; ++k)
        s += (k > 1 ? "," : "") + std::string("\"") + (more.count(k) ? more[k] : "") + "\"";
    return s + "\r\n";
}

// Converts back to the program's byte strings, so the result can be compared directly with
// literals holding \xE4 or \xFC. Lines in the result are separated by \n, with none added after
// the last one.
std::string text(const QPlainTextEdit* memo)
{
    return platform::fromQString(memo->toPlainText());
}

// gtest builds a fresh fixture for each test, so plan, folder and queued answers are not shared
// between tests. Members are destroyed in reverse order of declaration: the folder comes first
// here and therefore outlives the INI object and the plan.
struct WinLdWindows : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    CoupledPlan open;
    std::unique_ptr<tnewinifile> ini;
    // Copied while the fixture is constructed, which is before SetUp overwrites Def_Koppl and
    // Doppelstundenmodell. Filling it inside SetUp after those lines would make TearDown put the
    // test values back.
    ProgramSettings savedSettings = programState().Settings;

    void SetUp() override
    {
        platform::setProgramFolderForTests(dir.path());
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        // The program state gets a plain pointer, while ownership stays with the fixture's
        // unique_ptr.
        programState().MainIniFile = ini.get();
        programState().Def_KlStaerke = 32;
        programState().Settings.Def_Koppl = 12;
        programState().Settings.Doppelstundenmodell = 0;
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the global pointer is
        // cleared while the INI object still exists and is never left pointing at a deleted one.
        programState().MainIniFile = nullptr;
        platform::setProgramFolderForTests({});
        programState().Settings = savedSettings;
    }
    // Returns the full path, so that a test can hand it straight to choose().
    std::filesystem::path write(const std::string& name, const std::string& content)
    {
        testing_support::writeFile(dir / name, content);
        return dir / name;
    }
};

// ---- the import wizard ----

struct ImportWizard : WinLdWindows {
    std::filesystem::path exportFile;
    void SetUp() override
    {
        WinLdWindows::SetUp();
        // Class 9z and subject Mu exist only in the plan, 5a, 5b and E only in the file, and Mue
        // and M in both. A test can thus tell from the names what was kept, what was replaced and
        // what was matched.
        const auto mue = open.teacher("Mue");
        open.unit(mue, open.klasse("9z", 9), open.subject("Mu"));
        open.subject("M");
        exportFile = write("stdplan.txt", line("5a", "M", "Mue", "4") + line("5a", "E", "", "3") +
                                              line("5b", "E", "", "2") + line("5b", "M", "Neu", "5"));
    }
    // Steps 1 and 2 with the boxes as they are, then stdplan.txt chosen in step 3.
    void toStep3(Tbayldat& w)
    {
        // A failing ASSERT inside this helper leaves only the helper; the calling test goes on,
        // which is why the tests check the step again themselves later.
        w.WeiterClick();
        w.WeiterClick();
        ASSERT_EQ(w.step(), 3);
        // The answer has to be waiting before AendernClick, because that call opens the file
        // dialog and comes back only when it is closed.
        dialogs.answerModal("WinLdExportOeffnen", choose(exportFile));
        w.AendernClick();
    }
};

TEST_F(ImportWizard, ClassesWithoutTeachersAreCountedInTheStatus)
{
    Tbayldat w(open.plan(), "Basis.BAL");
    EXPECT_EQ(w.windowTitle(), platform::toQString("\xDC" "bernahme aus der Bayerischen Lehrerdatei"));
    EXPECT_EQ(w.schrittlabel->text(), QStringLiteral("Schritt 1/7"));
    EXPECT_FALSE(w.zurueckbtn->isEnabled());
    w.WeiterClick();
    w.WeiterClick();
    // The test's current folder holds no stdplan.txt: an empty status and no way on.
    ASSERT_TRUE(w.files().plan.empty());
    EXPECT_EQ(text(w.statusmemo), "");
    EXPECT_FALSE(w.weiterbtn->isEnabled());
    dialogs.answerModal("WinLdExportOeffnen", choose(exportFile));
    w.AendernClick();
    EXPECT_TRUE(w.weiterbtn->isEnabled());
    // Chosen with "Ändern", the two lines on lines without a teacher are left out; shown
    // again as the step, they are there.
    const std::string name = exportFile.string();
    EXPECT_EQ(text(w.statusmemo), name + " enth\xE4lt\n2 Klassen\n3 Lehrkr\xE4" "fte\n0 R\xE4ume\n2 F\xE4" "cher\n"
                                         "4 Unterrichtseinheiten");
    w.ShowStep();
    // The two lines for E have no teacher: 3 hours in 5a and 2 in 5b make the 2 units and 5 hours
    // of the added text.
    EXPECT_EQ(text(w.statusmemo), name + " enth\xE4lt\n2 Klassen\n3 Lehrkr\xE4" "fte\n0 R\xE4ume\n2 F\xE4" "cher\n"
                                         "4 Unterrichtseinheiten\ndavon 2 ohne Lehrkraft\nmit 5 Wochenstunden");

    // A directory named kaputt.txt can be picked by path but not read as a text file, which forces
    // a read failure. The plain file of that name must go first, as a directory cannot be created
    // over it.
    write("kaputt.txt", "");
    std::filesystem::remove(dir / "kaputt.txt");
    std::filesystem::create_directory(dir / "kaputt.txt");
    dialogs.answerModal("WinLdExportOeffnen", choose(dir / "kaputt.txt"));
    w.AendernClick();
    // The good file chosen earlier must not keep the way open once a later choice has failed.
    EXPECT_FALSE(w.weiterbtn->isEnabled());
}

TEST_F(ImportWizard, DefaultBoxesKeepBaseDataAndTakeWinLdClassesAndUnits)
{
    // Walks through the wizard without changing a box. Base data of the open plan stays, while
    // classes and units come from the file.
    Tbayldat w(open.plan(), "Basis.BAL");
    EXPECT_TRUE(w.rcheckbox->isChecked());
    EXPECT_TRUE(w.acheckbox->isChecked());
    EXPECT_FALSE(w.kcheckbox->isChecked());
    toStep3(w);
    w.WeiterClick(); // to 4: the files beside stdplan.txt
    EXPECT_EQ(w.step(), 4);
    w.WeiterClick(); // to 5
    // The box is off because the folder has no vergleich.ini. That is also why the next click goes
    // from step 5 to 7 and passes over the table in step 6.
    EXPECT_FALSE(w.verwcheck->isChecked());
    w.WeiterClick(); // without identifier file straight to the build
    EXPECT_EQ(w.step(), 7);
    ASSERT_TRUE(w.built());
    EXPECT_NE(text(w.statusmemo).find("erfolgreich integriert"), std::string::npos);
    EXPECT_EQ(w.weiterbtn->text(), QStringLiteral("Ende"));
    EXPECT_EQ(w.zurueckbtn->text(), QStringLiteral("Speichern"));

    dialogs.answerModal("WinLdPlanSpeichern", choose(dir / "Neu.BAL"));
    // In step 7 the back button is labelled "Speichern" and, after a successful build, its handler
    // saves the plan instead of going back. Hence the step is still 7 afterwards.
    w.ZurueckClick();
    EXPECT_TRUE(std::filesystem::exists(dir / "Neu.BAL"));
    EXPECT_EQ(w.step(), 7);

    // The snapshot is taken before "Ende", since that click hands the work plan over to the open
    // plan. Comparing with a copy keeps the check independent of what the wizard's own plan holds
    // afterwards. An empty string from PlanDifferences means equal.
    const auto built = CopyOf(w.workPlan());
    w.WeiterClick();
    EXPECT_TRUE(w.planChanged());
    EXPECT_EQ(PlanDifferences(open.plan(), *built), "");
    const tdaten2& p = open.plan();
    // FindEntityByShortName returns 0 when the name is not found, so 0 stands for absent and not
    // for a first entry.
    EXPECT_EQ(FindEntityByShortName(p, EntityKind::Classes, "9z"), 0) << "old classes are not kept";
    EXPECT_NE(FindEntityByShortName(p, EntityKind::Classes, "5a"), 0);
    EXPECT_NE(FindEntityByShortName(p, EntityKind::Subjects, "Mu"), 0) << "old subjects are kept";
    // One unit for each of the four lines in the file; the old Mu unit of 9z has gone with its
    // class.
    EXPECT_EQ(p.EinheitenZahl, 4u);
}

TEST_F(ImportWizard, AFailedBuildCannotBeTakenOver)
{
    // Every teacher place is taken, so the new WinLD teachers do not fit.
    while (open.plan().LehrerZahl < kMaxLehrer)
        open.teacher("T" + std::to_string(open.plan().LehrerZahl));
    // Copied after the teachers have been filled up, so a difference found at the end can only
    // come from the wizard.
    const auto before = CopyOf(open.plan());
    Tbayldat w(open.plan(), "Basis.BAL");
    toStep3(w);
    w.WeiterClick();
    w.WeiterClick();
    w.WeiterClick();
    ASSERT_EQ(w.step(), 7);
    EXPECT_FALSE(w.built());
    EXPECT_NE(text(w.statusmemo).find("Die Datenintegration aus der WinLD ist misslungen."), std::string::npos);
    EXPECT_FALSE(w.weiterbtn->isEnabled());
    // Calling the handler directly gets past the disabled button, so this checks that the handler
    // itself refuses to take over a failed build.
    w.WeiterClick();
    EXPECT_FALSE(w.planChanged());
    EXPECT_EQ(PlanDifferences(open.plan(), *before), "");
    w.ZurueckClick();
    EXPECT_EQ(w.step(), 5) << "back to the identifier file, not into a save of nothing";
}

TEST_F(ImportWizard, APlanFileWithoutClassesFallsBackToTheOpenPlan)
{
    // One missing kind is enough for the file to be turned down: this plan gets a teacher and a
    // subject but no class.
    CoupledPlan empty;
    empty.teacher("Xy");
    empty.subject("Bio");
    ASSERT_TRUE(SavePlanFile(empty.plan(), dir / "Leer.BAL"));
    Tbayldat w(open.plan(), "Basis.BAL");
    dialogs.answerModal("WinLdPlanOeffnen", choose(dir / "Leer.BAL"));
    dialogs.answer(platform::Button::Ok, "Leer.BAL konnte nicht ge\xF6" "ffnet werden.\rUrsache: Sie enth\xE4lt keine "
                                         "Klassen, Lehrkr\xE4" "fte oder F\xE4" "cher.");
    w.AendernClick();
    // No answer left over proves that both the file dialog and the message really appeared. A
    // message that was never shown would otherwise go unnoticed.
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    EXPECT_EQ(w.planFile(), "Basis.BAL");
    // Class 9z is in the open plan alone, so finding it shows that the work plan still comes from
    // there and not from Leer.BAL.
    EXPECT_NE(FindEntityByShortName(w.workPlan(), EntityKind::Classes, "9z"), 0);
}

TEST_F(ImportWizard, KeptBoxesFollowEachOther)
{
    Tbayldat w(open.plan(), "Basis.BAL");
    w.WeiterClick();
    w.show();
    // click() acts like a press by the user: it toggles the box and emits clicked, which
    // setChecked would not do.
    w.scheckbox->click();
    EXPECT_TRUE(w.ucheckbox->isChecked());
    EXPECT_TRUE(w.kcheckbox->isChecked());
    w.lcheckbox->click();
    // The dependency is not simply undone: clicking lcheckbox clears ucheckbox and scheckbox, but
    // kcheckbox, switched on by the first click, stays on.
    EXPECT_FALSE(w.ucheckbox->isChecked());
    EXPECT_FALSE(w.scheckbox->isChecked());
    EXPECT_TRUE(w.kcheckbox->isChecked());
}

TEST_F(ImportWizard, TheIdentifierTableTranslatesAndIsSaved)
{
    // The left name is the one used in WinLD, the right one the plan's. Neu teaches M in 5b in the
    // file, so without this entry the build would bring in a teacher Neu.
    write("vergleich.ini", "[Lehrer]\nNeu=Mue\n");
    Tbayldat w(open.plan(), "Basis.BAL");
    toStep3(w);
    w.WeiterClick();
    w.WeiterClick();
    // With the box ticked the way leads through step 6, the table, instead of straight to the
    // build.
    w.verwcheck->click();
    EXPECT_EQ(text(w.statusmemo), (dir / "vergleich.ini").string() + " enth\xE4lt 1 Eintr\xE4ge");
    w.WeiterClick();
    ASSERT_EQ(w.step(), 6);
    // Tab 1 holds the teachers; the single entry of the [Lehrer] section must show up here.
    w.verggrid->setTab(1);
    QTableWidget& g = *w.verggrid->grid;
    ASSERT_GE(g.rowCount(), 2);
    EXPECT_EQ(g.item(0, 0)->text(), QStringLiteral("Neu"));
    EXPECT_EQ(g.item(0, 1)->text(), QStringLiteral("Mue"));
    EXPECT_EQ(g.item(0, 2)->text(), QStringLiteral("Vorhanden"));
    // Leaving step 6 first asks where to save the table and then builds, all within one
    // WeiterClick. The answer must therefore be queued before that click.
    dialogs.answerModal("WinLdVergleichSpeichern", choose(dir / "neu.ini"));
    w.WeiterClick();
    ASSERT_TRUE(w.built());
    EXPECT_NE(testing_support::readFile(dir / "neu.ini").find("Neu=Mue"), std::string::npos);
    EXPECT_EQ(FindEntityByShortName(w.workPlan(), EntityKind::Teachers, "Neu"), 0) << "Neu is Mue in the plan";
}

// ---- the comparison ----

struct Comparison : WinLdWindows {
    void SetUp() override
    {
        WinLdWindows::SetUp();
        const std::string file = line("5a", "M", "Mue", "4") + line("5a", "E", "Hu", "3") + line("5b", "D", "Hu", "4") +
                                 line("5b", "Ku", "Ott", "2");
        // Written to the program folder under the expected name, so the comparison finds it by
        // itself and the tests need no file dialog for it.
        write("stdplan.txt", file);
        // The open plan is what the file builds, then changed: a new teacher for English in 5a,
        // one hour more of German in 5b, art in 5b gone, a new class 6c with music.
        auto d = std::make_unique<TWinLdDaten>();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test compares
        // against a half-built plan.
        ASSERT_TRUE(ReadWinLdPlanFile(*d, dir / "stdplan.txt"));
        // Building the plan from the very file it is compared with makes both sides equal at
        // first. Whatever the lists name afterwards must come from the edits below.
        ASSERT_TRUE(BuildPlanFromWinLd(open.plan(), *d));
        tdaten2& p = open.plan();
        // Yields the number of a unit, which p.unit() turns into the record. The first hit is
        // enough, because each pair of class and subject used here occurs once in the file.
        const auto unit = [&](const char* k, const char* f) {
            return FindNextLessonUnit(p, 0, FindEntityByShortName(p, EntityKind::Classes, k),
                                      FindEntityByShortName(p, EntityKind::Subjects, f), 1);
        };
        p.unit(unit("5a", "E"))->Lehrer = open.teacher("Neu");
        p.unit(unit("5b", "D"))->Wochenstunden = 5;
        const auto mu = open.subject("Mu");
        // The unit gets another subject instead of being deleted, so one edit shows on both sides:
        // Ku in 5b is missing in the plan and Mu in 5b is missing in WinLD.
        p.unit(unit("5b", "Ku"))->Fach = static_cast<std::uint16_t>(mu);
        // Ott is known to the file as well, so this unit adds 6c to the list of new classes
        // without adding a name to the list of new teachers.
        open.unit(FindEntityByShortName(p, EntityKind::Teachers, "Ott"), open.klasse("6c", 6), mu, 1);
    }
};

TEST_F(Comparison, TheListsNameExactlyTheChanges)
{
    TLD_Verg w(open.plan());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vergleich mit den Unterrichtsdaten der WinLD"));
    EXPECT_NE(text(w.exportstate).find("4 Unterrichtseinheiten"), std::string::npos) << text(w.exportstate);
    EXPECT_FALSE(w.vergcb->isChecked()) << "no vergleich.ini in the program folder";
    EXPECT_FALSE(w.Anzeige1->isEnabled());
    // Without a comparison file one click leads from step 1 to step 3; the table of step 2 is
    // passed over.
    w.weiterbtClick();
    ASSERT_EQ(w.step(), 3);
    EXPECT_TRUE(w.Anzeige1->isEnabled());

    // A list without findings is a single sentence; otherwise a heading is followed by one line
    // for each finding. The whole text is compared, so an additional finding fails the test just
    // as a missing one does.
    const std::vector<std::pair<WinLdComparisonList, std::string>> expected = {
        {WinLdComparisonList::WinLdClasses, "Alle WinLD-Klassen sind in Korva vorhanden."},
        {WinLdComparisonList::WinLdTeachers, "Alle WinLD-Lehrkr\xE4" "fte sind in Korva vorhanden."},
        {WinLdComparisonList::WinLdSubjects, "Alle WinLD-F\xE4" "cher sind in Korva vorhanden."},
        {WinLdComparisonList::PlanClasses, "Korva-Klassen, die in WinLD nicht vorkommen:\n6c"},
        {WinLdComparisonList::PlanTeachers, "Korva-Lehrkr\xE4" "fte, die in WinLD nicht vorkommen:\nNeu"},
        {WinLdComparisonList::PlanSubjects, "Korva-F\xE4" "cher, die in WinLD nicht vorkommen:\nMu"},
        {WinLdComparisonList::ChangedTeachers,
         "Korva-Unterrichtseinheiten, deren Lehrkraft gegen\xFC" "ber WinLD ge\xE4ndert wurde:\n"
         "5a   E       Korva: Neu      WinLD: Hu"},
        {WinLdComparisonList::ChangedHours,
         "Korva-Unterrichtseinheiten, deren Stundenzahl gegen\xFC" "ber WinLD ge\xE4ndert wurde:\n"
         "5b   D    Hu      Korva: 5     (WinLD: 4 )"},
    };
    for (const auto& [list, lines] : expected) {
        w.showList(list);
        EXPECT_EQ(text(w.ergebnis), lines) << static_cast<int>(list);
    }
    // Art in 5b is missing on the plan's side, music in 5b and 6c on WinLD's; both lists end
    // with the note on the changed teacher.
    w.showList(WinLdComparisonList::WinLdUnits);
    const std::string winld = text(w.ergebnis);
    // rfind with start position 0 can match only at the very beginning, which makes this a test
    // for the prefix.
    EXPECT_EQ(winld.rfind("WinLD-Unterrichtseinheiten, die in Korva nicht vorkommen:\n", 0), 0u) << winld;
    EXPECT_NE(winld.find("Ku"), std::string::npos) << winld;
    EXPECT_NE(winld.find("Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft."), std::string::npos);
    w.showList(WinLdComparisonList::PlanUnits);
    const std::string korva = text(w.ergebnis);
    // Three line breaks mean four lines: the heading, Mu in 5b, Mu in 6c and the closing note. The
    // last line has no break after it.
    EXPECT_EQ(std::count(korva.begin(), korva.end(), '\n'), 3) << korva;
    EXPECT_NE(korva.find("6c"), std::string::npos) << korva;
}

TEST_F(Comparison, TheProtocolCollectsListsAndReportsAFailedSave)
{
    TLD_Verg w(open.plan());
    w.show();
    w.weiterbtClick();
    // There is nothing to take into the protocol until a list has been shown.
    EXPECT_FALSE(w.protobt->isEnabled());
    w.showList(WinLdComparisonList::PlanClasses);
    ASSERT_TRUE(w.protobt->isEnabled());
    w.protobtClick();
    EXPECT_FALSE(w.protobt->isEnabled()) << "one list goes in once";
    w.showList(WinLdComparisonList::PlanTeachers);
    w.protobtClick();
    const std::vector<std::string> lines = {"Korva-Klassen, die in WinLD nicht vorkommen:", "6c", "",
                                            "Korva-Lehrkr\xE4" "fte, die in WinLD nicht vorkommen:", "Neu", ""};
    // Each list taken over ends with an empty entry, which separates it from the next one in the
    // saved file.
    EXPECT_EQ(w.protocol(), lines);
    dialogs.answerModal("WinLdProtokollSpeichern", choose(dir / "protokoll.txt"));
    w.Speichern1Click();
    // Every entry gets its own \r\n, the empty ones too, so the file ends with "Neu", its line end
    // and one blank line.
    EXPECT_EQ(testing_support::readFile(dir / "protokoll.txt"),
              "Korva-Klassen, die in WinLD nicht vorkommen:\r\n6c\r\n\r\nKorva-Lehrkr\xE4" "fte, die in WinLD nicht "
              "vorkommen:\r\nNeu\r\n\r\n");
    // The folder "fehlt" is never created, so this save cannot succeed and the message has to
    // come. Its answer is queued after the one for the file dialog, in the order the two appear.
    dialogs.answerModal("WinLdProtokollSpeichern", choose(dir / "fehlt" / "protokoll.txt"));
    dialogs.answer(platform::Button::Ok, "konnte nicht gespeichert werden");
    w.Speichern1Click();
    w.Lschen1Click();
    EXPECT_TRUE(w.protocol().empty());
}

TEST_F(Comparison, TheIdentifierTableMakesDifferentNamesTheSameAndGoingBackBuildsAnew)
{
    // Must exist before the window is created, as the box is already ticked right after
    // construction. The entry turns Hu of the file into Neu, so WinLD then has Mue, Neu and Ott.
    // The plan has Hu besides, and that is the one name left in the list.
    write("vergleich.ini", "[Lehrer]\nHu=Neu\n");
    TLD_Verg w(open.plan());
    EXPECT_TRUE(w.vergcb->isChecked());
    EXPECT_EQ(text(w.vergleichstate), (dir / "vergleich.ini").string() + " enth\xE4lt 1 Eintr\xE4ge");
    w.weiterbtClick();
    ASSERT_EQ(w.step(), 2);
    // Leaving step 2 asks whether the table is to be saved. "No" goes on without a file dialog, so
    // none is queued.
    dialogs.answer(platform::Button::No, "Soll die Vergleichsdatei gespeichert werden?");
    w.weiterbtClick();
    ASSERT_EQ(w.step(), 3);
    w.showList(WinLdComparisonList::PlanTeachers);
    EXPECT_EQ(text(w.ergebnis), "Korva-Lehrkr\xE4" "fte, die in WinLD nicht vorkommen:\nHu");
    // Remembered before going back, because that empties the WinLD plan. The second pass must
    // reach the same number: a build on top of leftovers would give more units.
    const std::size_t units = w.winLdPlan().EinheitenZahl;
    w.zurueckbtClick();
    EXPECT_EQ(w.step(), 2);
    EXPECT_EQ(w.winLdPlan().EinheitenZahl, 0u);
    // The question comes again each time step 2 is left, so the second pass needs its own answer.
    dialogs.answer(platform::Button::No, "Soll die Vergleichsdatei gespeichert werden?");
    w.weiterbtClick();
    EXPECT_EQ(w.winLdPlan().EinheitenZahl, units);
}

// ---- the export wizard ----

struct ExportWizard : WinLdWindows {
    std::size_t mathe = 0, physik = 0;
    void SetUp() override
    {
        WinLdWindows::SetUp();
        const auto mue = open.teacher("M\xFC");
        const auto klasse = open.klasse("7b", 7);
        const auto m = open.subject("M");
        // open.unit returns the number of the new unit. The 27 pupils are set so that the last
        // field of the export line has a value to check.
        open.plan().unit(open.unit(mue, klasse, m, 4))->Schuelerzahl = 27;
        // Physics and its exercise share the parent subject Ph: one group to merge.
        const auto ph = open.subject("Ph");
        const auto phu = open.subject("Ph\xDC");
        // Fachgruppe holds the number of the parent subject. Ph names itself as parent, which puts
        // it into the same group as its exercise.
        open.plan().subject(ph)->Fachgruppe = static_cast<std::uint16_t>(ph);
        open.plan().subject(phu)->Fachgruppe = static_cast<std::uint16_t>(ph);
        physik = open.unit(mue, klasse, ph, 2);
        open.unit(mue, klasse, phu, 1);
        mathe = 1;
        // The fourth field of stdklas.txt supplies the school number and the fourth of stdfach.txt
        // the school type; both are shown in step 3 and end up in the export line.
        write("stdklas.txt", "\"7b\",\"M\xFC\",\"\",\"4711\",\"\",\"\"\r\n");
        write("stdfach.txt", "\"M\",\"Mathematik\",\"\",\"GYM\"\r\n");
    }
    // From step 1 on without a comparison file: straight to the school data.
    void toStep(TLD_Export& w, int step)
    {
        // Ends only if the clicks keep moving the wizard forward; a step that refuses to go on
        // would keep the test in this loop. A skipped step does no harm, since the loop stops at
        // the first step not below the target.
        while (w.step() < step)
            w.WeiterClick();
    }
};

TEST_F(ExportWizard, TheLineOfAUnitCarriesEveryField)
{
    TLD_Export w(open.plan());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Export in die WinLD"));
    EXPECT_EQ(w.schrittlabel->text(), QStringLiteral("Schritt 1/6"));
    EXPECT_FALSE(w.speichernbtn->isEnabled());
    EXPECT_FALSE(w.vergcb->isChecked());
    w.WeiterClick();
    ASSERT_EQ(w.step(), 3) << "without a comparison file the identifier table is skipped";
    EXPECT_EQ(w.schulnummer1->text(), QStringLiteral("4711"));
    EXPECT_EQ(w.schulart1->text(), QStringLiteral("GYM"));
    toStep(w, 6);
    EXPECT_EQ(w.weiterbtn->text(), QStringLiteral("Abbrechen"));
    w.ShowPreview();
    // Field 5 has the hours as entered and field 12 the same with four decimals, "4" and "4.0000".
    // Field 9 is the grade of 7b in two digits, "07". School number and type follow in fields 10
    // and 11, and field 14 has the 27 pupils.
    const std::string first = "\"000001\",\"7b\",\"M\",\"M\xFC\",\"4\",\"\",\"\",\"3\",\"07\",\"4711\",\"GYM\",\"4.0000\",\"\",\"27\"";
    EXPECT_EQ(text(w.vorschaumemo).substr(0, first.size()), first) << text(w.vorschaumemo);
    // The name is given without an ending, yet the file is read back as export.txt, so the ending
    // has to be added on the way.
    dialogs.answerModal("WinLdExportSpeichern", choose(dir / "export" ));
    w.ExportFile();
    const std::string file = testing_support::readFile(dir / "export.txt");
    // The two bytes more take in the line end, which proves that nothing follows field 14. The
    // preview check above compares only the start of the text.
    EXPECT_EQ(file.substr(0, first.size() + 2), first + "\r\n");
    EXPECT_EQ(w.weiterbtn->text(), QStringLiteral("Ende"));
    EXPECT_FALSE(w.speichernbtn->isEnabled());
    // A place that cannot be written is said so.
    dialogs.answerModal("WinLdExportSpeichern", choose(dir / "fehlt" / "x.txt"));
    dialogs.answer(platform::Button::Ok, "");
    w.ExportFile();
    w.WeiterClick();
    // The failed second save does not take back the first one: the wizard still closes as
    // accepted.
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(ExportWizard, GoingBackShowsTheIdentityEntriesAndTypedNamesAreChecked)
{
    TLD_Export w(open.plan());
    w.WeiterClick();
    ASSERT_EQ(w.step(), 3);
    // Going back stops at step 2 although the way forward passed over it, so the table can be
    // reached without a comparison file.
    w.ZurueckClick();
    ASSERT_EQ(w.step(), 2);
    QTableWidget& g = *w.verggrid->grid;
    ASSERT_EQ(g.rowCount(), 2) << "the plan's class and the empty row";
    EXPECT_EQ(g.item(0, 0)->text(), QStringLiteral("7b"));
    EXPECT_EQ(g.item(0, 2)->text(), QStringLiteral("vorhanden"));
    // Entering a name runs the check on it at once: there is no class 7x, so the third column
    // changes from "vorhanden" to "nicht vorhanden".
    w.verggrid->editCell(0, 1, "7x");
    EXPECT_EQ(g.item(0, 2)->text(), QStringLiteral("nicht vorhanden"));
    // Row 1 is the empty last row. Filling it makes it an entry and adds a new empty row below,
    // from 2 to 3 rows; the other name of the new entry stays empty until it is typed.
    w.verggrid->editCell(1, 0, "8a");
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.item(1, 0)->text(), QStringLiteral("8a"));
    EXPECT_TRUE(g.item(1, 1)->text().isEmpty());
    dialogs.answerModal("WinLdVergleichSpeichern", choose(dir / "vergleich.ini"));
    // In step 2 the save button writes the identifier table, not the export file.
    w.SpeichernClick();
    EXPECT_NE(testing_support::readFile(dir / "vergleich.ini").find("7b=7x"), std::string::npos);
}

// Plays the user in the selection window: the first entry is clicked, then OK.
int pickFirst(void* window)
{
    auto& selection = *static_cast<TKLR_ein*>(window);
    selection.ClickPosition(1, 1);
    // The button is found by its object name. If OKBtn were renamed in the window, findChild would
    // return null and this call would fail.
    selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    return selection.result();
}

TEST_F(ExportWizard, SpecialLessonsAndUnitsLeftOut)
{
    TLD_Export w(open.plan());
    // The window must really be shown, because isVisible() further down is true only for widgets
    // whose window is on screen.
    w.show();
    toStep(w, 4);
    EXPECT_EQ(w.artentabs->currentIndex(), 1) << "\"Sonstiger Unterricht\" in front, no item chosen";
    w.besonderscb->click();
    // An edit before any item was chosen goes to the first kind: the class 7b, then only
    // the mathematics unit ticked.
    dialogs.answerModal("TKLR_ein", pickFirst);
    w.EditWorkingSet(1);
    ASSERT_EQ(w.einheitenW->count(), 3);
    // Items 1 and 2 are the two physics units. Item 0, the mathematics unit with number 1, keeps
    // its tick and is the one taken over.
    w.einheitenW->item(1)->setCheckState(Qt::Unchecked);
    w.einheitenW->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(w.uebernehmenbtn->isEnabled());
    w.Button6Click();
    EXPECT_EQ(w.currentKind(), 1);
    EXPECT_TRUE(IsSetMember(1, w.state().Auswahl[1].Einheiten));
    EXPECT_EQ(w.state().Einheitencodes[1], "1");
    // Once the ticks have been taken over nothing is pending, so the button is off again until the
    // next edit.
    EXPECT_FALSE(w.uebernehmenbtn->isEnabled());

    // Taken over into Wahlkurs, the unit leaves the first kind and gets "w".
    w.sonstigeliste->setCurrentRow(0);
    // In this list the kind is the row plus 11: row 0 gives kind 11, and row 8 further down gives
    // 19.
    EXPECT_EQ(w.currentKind(), 11);
    dialogs.answerModal("TKLR_ein", pickFirst);
    w.EditWorkingSet(1);
    w.einheitenW->item(1)->setCheckState(Qt::Unchecked);
    w.einheitenW->item(2)->setCheckState(Qt::Unchecked);
    w.Button6Click();
    EXPECT_FALSE(IsSetMember(1, w.state().Auswahl[1].Einheiten));
    EXPECT_TRUE(IsSetMember(1, w.state().Auswahl[11].Einheiten));
    EXPECT_EQ(w.state().Einheitencodes[1], "w");

    w.sonstigeliste->setCurrentRow(8);
    EXPECT_EQ(w.currentKind(), 19);
    EXPECT_TRUE(w.symboledit->isVisible());
    // Kind 19 has no code of its own; the user types a symbol. Taking over with the field still
    // empty must bring up this message.
    dialogs.answer(platform::Button::Ok, "Zuerst muss ein Symbol eingtragen werden!");
    w.Button6Click();

    // Units left out of the export: the three of 7b chosen, two of them ticked off again.
    w.allecb->click();
    ASSERT_TRUE(w.auswahlpanel->isVisible());
    dialogs.answerModal("TKLR_ein", pickFirst);
    w.EditSelectionSet(1);
    ASSERT_EQ(w.einheiten0->count(), 3);
    // A tick here means left out. Units 1 and 2 lose theirs and are exported, while the third, the
    // physics exercise, stays out.
    w.einheiten0->item(0)->setCheckState(Qt::Unchecked);
    w.einheiten0->item(1)->setCheckState(Qt::Unchecked);
    toStep(w, 6);
    w.ShowPreview();
    const std::string preview = text(w.vorschaumemo);
    // The preview has no break after its last line, so one line break means two exported units.
    EXPECT_EQ(std::count(preview.begin(), preview.end(), '\n'), 1) << preview;
    EXPECT_NE(preview.find("\"w\""), std::string::npos) << "the Wahlkurs code in field 8: " << preview;
}

TEST_F(ExportWizard, MergingTheGroupsOfAParentSubject)
{
    TLD_Export w(open.plan());
    w.show();
    toStep(w, 5);
    w.zusammencb->click();
    EXPECT_FALSE(w.suchenbtn->isEnabled()) << "no subjects to consider yet";
    // Fills the set directly instead of going through a selection window. Both subjects have to be
    // in it for their units to be considered together.
    IncludeSetMember(FindEntityByShortName(open.plan(), EntityKind::Subjects, "Ph"), w.mergeSubjects());
    IncludeSetMember(FindEntityByShortName(open.plan(), EntityKind::Subjects, "Ph\xDC"), w.mergeSubjects());
    w.FindMergeGroups();
    ASSERT_EQ(w.gruppenliste->count(), 1);
    // The 2 hours of Ph and the 1 hour of its exercise add up to the 3 in brackets, under the name
    // of the parent subject.
    EXPECT_TRUE(platform::fromQString(w.gruppenliste->item(0)->text()).ends_with("-> M\xFC 7b Ph(3)"))
        << platform::fromQString(w.gruppenliste->item(0)->text());
    w.groupClicked(0);
    EXPECT_NE(text(w.detailmemo).find("ergibt:"), std::string::npos);
    // Finding a group does not merge it yet; the tick decides whether it goes into the export as
    // one line.
    w.gruppenliste->item(0)->setCheckState(Qt::Checked);
    w.WeiterClick();
    w.ShowPreview();
    const std::string preview = text(w.vorschaumemo);
    EXPECT_EQ(std::count(preview.begin(), preview.end(), '\n'), 1) << "two lines: mathematics and the merged physics";
    EXPECT_NE(preview.find("\"Ph\",\"M\xFC\",\"3\""), std::string::npos) << preview;
    EXPECT_EQ(open.plan().EinheitenZahl, 3u) << "the open plan is never changed";
}

// ---- the teaching obligations ----

// LUNTE3.TXT with "Kürzel" in column 10; a leading "x" keeps the columns where they are when
// the report's lines are stripped.
std::string lunteBlock(int n, const std::string& name, const std::string& kurz, const std::string& upz,
                       const std::string& mind)
{
    // Puts t at column col, counted from 1, and overwrites what is there, so other columns do not
    // move. The line is first padded with blanks, since replace throws if the position lies beyond
    // the end. For example, at("x", 10, "28") gives x, eight blanks and 28, eleven characters in
    // all.
    auto at = [](std::string l, std::size_t col, const std::string& t) {
        if (l.size() < col - 1 + t.size())
            l.resize(col - 1 + t.size(), ' ');
        l.replace(col - 1, t.size(), t);
        return l;
    };
    std::string c = at("x", 10, upz);
    // Without a reduction the line simply ends after the obligation in column 10; nothing is
    // written at column 20.
    if (!mind.empty())
        c = at(c, 20, mind);
    // A block has six lines: number and name, short name, obligation with reduction, the line with
    // "Stunden" and two fillers. The number has two blanks in front and starts at column 6, so a
    // single digit stands in column 8 and the name follows at 10.
    return at(at("x", 6, "  " + std::to_string(n)), 10, name) + "\r\n" + at("x", 10, kurz) + "\r\n" + c +
           "\r\nx Stunden\r\nx\r\nx\r\n";
}

struct Obligations : WinLdWindows {
    void SetUp() override
    {
        WinLdWindows::SetUp();
        open.teacher("Mue");
        open.teacher("Hu");
        open.teacher("Alt");
    }
    // Looks the teacher up anew on each call, so no reference is carried across a step that adds
    // teachers to the plan. The name must exist, because the result is dereferenced without a
    // check.
    TLehrer& teacher(const char* name)
    {
        return *open.plan().teacher(FindEntityByShortName(open.plan(), EntityKind::Teachers, name));
    }
};

TEST_F(Obligations, WinLdReportsAreReadFromTheProgramFolderAndTransferred)
{
    // The reports name Neu, whom the plan lacks, and leave out Alt, whom the plan has. This gives
    // the two counts of 1 in the message. Hu's obligation stands in brackets and must still be
    // read as 24.
    write("LUNTE3.TXT", "Unterrichtseinsatz\r\nNr.......K\xFCrzel  Name\r\n" + lunteBlock(1, "M\xFCller", "Mue", "28", "-2") +
                            lunteBlock(2, "Huber", "Hu", "(24)", "") + lunteBlock(3, "Neu", "Neu", "20", ""));
    write("LUPZ.TXT", "Kopf\r\n");
    // These values are set beforehand so that an unwanted overwrite shows: Alt has no row in the
    // reports, and Hu's has neither a maximum nor target hours.
    teacher("Alt").UPZ = 17;
    teacher("Hu").SollUsNeu = 23;
    teacher("Hu").SollStunden = 21;
    Tldupzform w(UpzMode::WinLd, open.plan());
    EXPECT_EQ(w.berichtliste->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(w.berichtliste->item(1)->checkState(), Qt::Checked);
    ASSERT_EQ(w.rows().size(), 3u);
    EXPECT_EQ(text(w.meldungmemo), "1 Lehrkr\xE4" "fte der WinLd gibt es \nin der Stundenplandatei noch nicht!\n\n"
                                   "F\xFC" "r 1 Lehrkr\xE4" "fte der Stundenplandatei\nk\xF6nnen keine UPZ-Daten importiert werden.");
    EXPECT_TRUE(w.fehlendebtn->isEnabled());
    // cell() takes the column first and then the row. Row 3 is Neu, who has no teacher in the plan
    // to go with the row.
    EXPECT_EQ(w.evaluationGrid().cell(2, 3), "???");
    EXPECT_EQ(w.evaluationGrid().cell(10, 1), "26") << "28 + 0 + 0 - 2";

    w.fehlendebtnClick();
    EXPECT_NE(FindEntityByShortName(open.plan(), EntityKind::Teachers, "Neu"), 0);
    EXPECT_FALSE(w.fehlendebtn->isEnabled());
    w.reduzcheck->setChecked(true);
    // Answers are queued in the order the windows appear: first the question because of Alt, then
    // the closing message. The count is 3 because Neu was added to the plan before.
    dialogs.answer(platform::Button::Yes, "Dennoch \xFC" "bertragen?"); // Alt still has no row
    dialogs.answer(platform::Button::Ok, "Die UPZ-Daten von 3 Lehrkr\xE4" "ften wurden \xFC" "bernommen.");
    w.uebernehmenbtnClick();
    EXPECT_EQ(teacher("Mue").UPZ, 28);
    // The report shows the reduction as -2, while the plan keeps it as a positive 2.
    EXPECT_EQ(teacher("Mue").Minderung, 2);
    EXPECT_TRUE(teacher("Mue").Flags & 2) << "28 is reducible when asked";
    EXPECT_EQ(teacher("Hu").UPZ, 24);
    EXPECT_FALSE(teacher("Hu").Flags & 2);
    // The reports carry no maximum obligation and no target hours: those stay as they were.
    EXPECT_EQ(teacher("Hu").SollUsNeu, 23);
    EXPECT_EQ(teacher("Hu").SollStunden, 21);
    EXPECT_EQ(teacher("Alt").UPZ, 17);
    EXPECT_EQ(w.evaluationGrid().cell(9, 1), "JA");
}

TEST_F(Obligations, MissingReportsAreSaidAndAnotherFolderCanBeChosen)
{
    Tldupzform w(UpzMode::WinLd, open.plan());
    EXPECT_EQ(text(w.meldungmemo), "Die ben\xF6tigten Dateien wurden\nim aktuellen Verzeichnis nicht gefunden!");
    EXPECT_TRUE(w.rows().empty());
    EXPECT_FALSE(w.uebernehmenbtn->isEnabled());
    std::filesystem::create_directory(dir / "ld");
    testing_support::writeFile(dir / "ld" / "LUNTE3.TXT", "Nr.......K\xFCrzel\r\nx\r\n" + lunteBlock(1, "M", "Mue", "27", ""));
    testing_support::writeFile(dir / "ld" / "LUPZ.TXT", "Kopf\r\n");
    // Choosing LUNTE3.TXT sets the whole folder; LUPZ.TXT is expected beside it, so both files are
    // put there.
    dialogs.answerModal("UpzBerichtSuchen", choose(dir / "ld" / "LUNTE3.TXT"));
    w.suchenbtnClick();
    EXPECT_EQ(w.reportFolder(), dir / "ld");
    ASSERT_EQ(w.rows().size(), 1u);
    EXPECT_EQ(w.rows()[0].UPZ, 27);
}

TEST_F(Obligations, AsvExportTransfersTheChosenRows)
{
    // Builds a line of twenty quoted fields. Field 1 is the short name, 5 the credits, 7 the
    // obligation, 9 the maximum, 14 whether the teacher is full-time and 20 the target hours.
    auto row = [](const char* kurz, const char* upz, const char* upzmax, const char* anr, const char* voll,
                  const char* soll) {
        std::string s;
        const std::map<int, std::string> f = {{1, kurz}, {2, "Name"}, {5, anr}, {7, upz}, {9, upzmax}, {14, voll}, {20, soll}};
        for (int k = 1; k <= 20; ++k)
            s += (k > 1 ? "," : "") + std::string("\"") + (f.count(k) ? f.at(k) : "") + "\"";
        return s + "\n";
    };
    const auto file = write("upz.csv", row("Mue", "24", "27", "3", "ja", "20") + row("Hu", "14", "27", "0", "nein", "14") +
                                           row("Alt", "10", "27", "0", "Ja", "10"));
    teacher("Alt").UPZ = 5;
    Tldupzform w(UpzMode::Asv, open.plan());
    // The window is never shown in this test, so isVisible() would be false for both panels.
    // isVisibleTo asks whether a panel would appear if the window did.
    EXPECT_TRUE(w.asvpanel->isVisibleTo(&w));
    EXPECT_FALSE(w.ldpanel->isVisibleTo(&w));
    dialogs.answerModal("UpzAsvExportLaden", choose(file));
    w.ladenbtnClick();
    ASSERT_EQ(w.rows().size(), 3u);
    EXPECT_EQ(w.auswahledit->text(), QStringLiteral("Alle"));
    EXPECT_EQ(w.asvGrid().cell(5, 1), "27") << "a full-time teacher gets the maximum";
    // For Mue these are 20 target hours less 3 credits, so 17; the same value must later arrive in
    // SollStunden.
    EXPECT_EQ(w.asvGrid().cell(7, 1), "17") << "target hours less credits";
    EXPECT_EQ(w.asvGrid().cell(3, 2), "TZ");

    // Only Mue and Hu are chosen: Alt keeps its obligation.
    dialogs.answerModal("TKLR_ein", [](void* window) {
        auto& selection = *static_cast<TKLR_ein*>(window);
        selection.ClickPosition(1, 3); // every row comes chosen; Alt is taken out
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    w.auswahleditDblClick();
    // Each chosen short name is followed by two blanks, the last one included.
    EXPECT_EQ(w.auswahledit->text(), QStringLiteral("Mue  Hu  "));
    dialogs.answer(platform::Button::Ok, "Die UPZ-Daten von 2 Lehrkr\xE4" "ften wurden \xFC" "bernommen.");
    w.uebernehmenbtnClick();
    EXPECT_EQ(teacher("Mue").UPZ, 27);
    // The mask 6 covers the two flags checked here, 2 for reducible and 4 for part-time, so one
    // comparison shows that the first is set and the second is not.
    EXPECT_EQ(teacher("Mue").Flags & 6, 2) << "reducible, not part-time";
    EXPECT_EQ(teacher("Mue").SollStunden, 17);
    EXPECT_EQ(teacher("Hu").UPZ, 14);
    EXPECT_EQ(teacher("Hu").Flags & 6, 4) << "part-time";
    // The file has 10 for Alt, so the 5 set at the start shows that the unchosen row was not
    // transferred.
    EXPECT_EQ(teacher("Alt").UPZ, 5);
}

TEST_F(Obligations, PlacementAndPanelWidthAreKept)
{
    {
        // The inner block ends the window's life before the INI file is read, so the check holds
        // whether the width is stored on closing or on destruction. Showing the window first gives
        // the panels a real width.
        Tldupzform w(UpzMode::Asv, open.plan());
        w.show();
        w.close();
    }
    // The default 0 is returned when the entry is missing, so a width that was never stored fails
    // this check too.
    EXPECT_GT(ini->ReadInteger("ASV_UPZ", "Split1", 0), 0);
}

} // namespace
