/*
 * Drives the main window and its settings dialog through scripted answers and checks which choices
 * take effect at once, which wait for OK and which reach korva0.ini. A test starts a TForm1 in a
 * temporary program folder, queues what it will do to the modal windows and then triggers a menu
 * command, so an answer has to be queued before its window or question appears. Results are read
 * from the shared program state, from the open plan or from the ini file. Two tests of the delete
 * menu and one of the manual pages use the same fixture.
 */
#include "checks/qt_unit_filter_dialog.h"
#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "plannerui/planner_state.h"
#include "plannerui/qt_settings_dialog.h"
#include "plannerui/qt_korva_main.h"

#include "plandata/display_colors.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "planviews/qt_colour_controls.h"
#include "planviews/qt_selection_window.h"

#include "plandata/rooms_at_slots.h"

#include "platform/files.h"
#include "platform/open_address.h"
#include "planviews/manual_window_logic.h"
#include "planviews/qt_manual_window.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace korva;
using platform::Button;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Built relative to the fixtures folder. The tests that open this plan copy it into their
// temporary folder first, so the program works on the copy and the shared example stays as it is.
const fs::path kSettingsExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Gives a test its own program folder, a queue of scripted answers and at most one main window.
// Colours, fonts and settings live in the global program state and would otherwise leak into the
// next test, so the fixture saves or resets them. State it doesn't cover, such as
// Kernstundengrenze, has to be restored by the test that changes it.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::current_path();
        // The program folder must point to the temporary directory before start() builds the
        // window, because korva0.ini is read and written there. Without this line a test would
        // work on the settings of the real program folder.
        platform::setProgramFolderForTests(dir.path());
        ResetPlannerState();
    }
    void TearDown() override
    {
        // The window goes first, while the program folder still points to the temporary directory
        // and the state it was working with is in place. Colours and fonts return to the values
        // saved when the fixture was built, whereas Settings returns to its defaults.
        form.reset();
        programState().Colors = m_colors;
        programState().Fonts = m_fonts;
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
        programState().Settings = ProgramSettings{};
    }

    TForm1& start(const std::string& argument = {})
    {
        form = std::make_unique<TForm1>(argument);
        // Runs the start-up step directly instead of waiting for a timer event, so the window is
        // ready when start() returns. An empty argument starts without a plan file; otherwise it
        // is the path of the plan to open.
        form->starttimerTimer();
        return *form;
    }

    // Opens the dialog from the menu; `edit` works on it while it is open and closes it.
    void openSettings(std::function<void(TEinstellungenForm&)> edit)
    {
        // The handler is queued before the menu command is triggered and runs while the dialog is
        // open, so by the time openSettings returns, `edit` has finished. That is why callers may
        // capture locals by reference. `edit` has to end with accept() or reject(), since the
        // result handed back is whatever the dialog then holds.
        dialogs.answerModal(kSettingsFormName, [edit](void* window) {
            auto& dialog = *static_cast<TEinstellungenForm*>(window);
            edit(dialog);
            return dialog.result();
        });
        form->command(QStringLiteral("Extras/Einstellungen"))->trigger();
        // An answer still waiting here means that an expected window or question did not appear,
        // so this also proves that the dialog was opened and that follow-up questions were asked.
        EXPECT_EQ(dialogs.pending(), 0u);
    }

    // The settings as the next start reads them from korva0.ini.
    struct Stored : ProgramSettings {
        // These two defaults are kept in the program state beside Settings and not inside it, so
        // the slice copied from ProgramSettings would miss them.
        int defKlStaerke = 0;
        int defRaumgr = 0;
    };
    Stored readBack()
    {
        // Loading works only into the global state, so the current values are set aside,
        // overwritten from the file, copied into `stored` and put back. The caller can therefore
        // compare file and memory separately: after a readBack() the running program still has the
        // values it had before.
        const ProgramSettings now = programState().Settings;
        const std::uint8_t kl = programState().Def_KlStaerke, raum = programState().Def_Raumgr;
        tnewinifile ini(dir / "korva0.ini");
        LoadParameterSettings(ini);
        Stored stored;
        static_cast<ProgramSettings&>(stored) = programState().Settings;
        stored.defKlStaerke = programState().Def_KlStaerke;
        stored.defRaumgr = programState().Def_Raumgr;
        programState().Settings = now;
        programState().Def_KlStaerke = kl;
        programState().Def_Raumgr = raum;
        return stored;
    }

    // The scripted answers and the window both work inside this folder, so it is declared first
    // and, members being destroyed in reverse order, goes last.
    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    fs::path m_folder;
    // Initialised when the fixture object is built, which is before SetUp and before a test body
    // can change a colour or font. TearDown copies them back.
    const DisplayColors m_colors = programState().Colors;
    const DisplayFonts m_fonts = programState().Fonts;
};

// The row of a colour in its group's list.
int colourRow(ColorGroup group, const Color* target)
{
    const auto entries = ColorGroupEntries(group);
    // Compares addresses and not colour values, because two entries may well have the same colour.
    // The index is zero-based and is the row that chooseColour expects. An unknown target marks
    // the test as failed but still returns 0, so the caller goes on with the first row.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].target == target)
            return static_cast<int>(i);
    ADD_FAILURE() << "no such colour";
    return 0;
}

// Picks `color` for a row of a colour list as the user does: click the colour, choose, leave.
void chooseColour(TFarbAUswahl& list, int row, Color color)
{
    // Column 1 holds the colour, and clicking it brings up the editor. The choice is written to
    // the row when the editor is left, so EditorExit() must follow SetSelectedColor(). The
    // assertion leaves only this helper when it fails; the calling test runs on.
    list.CellClick(row, 1);
    ASSERT_FALSE(list.Editor()->isHidden());
    list.Editor()->SetSelectedColor(color);
    list.EditorExit();
}

// Changes at least one control on several pages before a single accept(), then compares the file
// and not the memory. This shows that OK collects the pages which were not in front as well. The
// timer is checked to be idle beforehand, so its running afterwards comes from this dialog.
TEST_F(SettingsDialogTest, OkStoresEveryPageAndStartsTheAutosaveTimer)
{
    start();
    ASSERT_FALSE(form->Autosavetimer->isActive());
    openSettings([](TEinstellungenForm& d) {
        d.checkBox("Einheiten manuell auch zu oft setzen")->setChecked(true);             // Bedienung
        d.checkBox("Deputat anzeigen")->setChecked(false);                                // Plandarstellung
        d.spinEdit(SettingsNumber::DefKoppl)->setValue(20);                               // Ersatzwerte
        // The button id is the stored value here: id 2 is read back as Doppelstundenmodell 2. The
        // colour mode group further down does not work that way.
        d.rg_doppel->button(2)->click();
        d.checkBox("Automatisches Abspeichern als AUTOSAVE.BAL")->setChecked(true);       // Dateien
        d.spinEdit(SettingsNumber::Autosavezeit)->setValue(7);
        d.spinEdit(SettingsNumber::LangerNachmittagWS)->setValue(4);                      // Nachmittag
        EXPECT_FALSE(d.AutosaveRow->isHidden());
        d.accept();
    });
    EXPECT_TRUE(form->Autosavetimer->isActive());
    const Stored stored = readBack();
    EXPECT_TRUE(stored.Zuoft);
    EXPECT_FALSE(stored.Deputat);
    EXPECT_EQ(stored.Def_Koppl, 20);
    EXPECT_EQ(stored.Doppelstundenmodell, 2);
    EXPECT_TRUE(stored.Autosave);
    EXPECT_EQ(stored.Autosavezeit, 7);
    EXPECT_EQ(stored.LangerNachmittagWS, 4);

    // The way back: unticking hides the interval row while the dialog is still open, but the timer
    // is looked at after OK, when it must have stopped.
    openSettings([](TEinstellungenForm& d) {
        d.checkBox("Automatisches Abspeichern als AUTOSAVE.BAL")->setChecked(false);
        EXPECT_TRUE(d.AutosaveRow->isHidden());
        d.accept();
    });
    EXPECT_FALSE(form->Autosavetimer->isActive());
}

// The page "Fachbezeichnungen anpassen" has no tab; its subject names are taken on OK all the
// same: a double click chooses the plan subject of a fixed name, the memo holds further pairs.
TEST_F(SettingsDialogTest, TheHiddenSubjectNamePageIsTakenOnOk)
{
    const fs::path plan = dir / "Lindenpark.BAL";
    fs::copy_file(kSettingsExamplePlan, plan);
    start(plan.string());
    ASSERT_GE(form->plan().FaecherZahl, 1u);
    const std::string first = form->plan().subject(1)->Kuerzel.str();
    openSettings([&](TEinstellungenForm& d) {
        const int last = d.PageControl1->count() - 1;
        EXPECT_EQ(d.PageControl1->tabText(last), QStringLiteral("Fachbezeichnungen anpassen"));
        EXPECT_FALSE(d.PageControl1->isTabVisible(last));
        QTableWidget& grid = *d.SubjectNameGrid;
        // The fixed names fill rows 0 to 14. The row numbers used below depend on this count, so a
        // change to it stops the test here.
        ASSERT_EQ(grid.rowCount(), 15);
        EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("In KORVA"));
        EXPECT_EQ(grid.item(0, 0)->text(), QString::fromUtf8("Sport m\u00E4nnlich  Sm"));
        EXPECT_EQ(grid.item(14, 0)->text(), QStringLiteral("Sport Oberstufe SPO"));
        // Queued from inside the open settings dialog, because the double click below opens the
        // selection window on top of it. Position (1, 1) is the first subject of the plan, the one
        // whose short name was saved in `first`.
        dialogs.answerModal("TKLR_ein", [](void* window) {
            static_cast<TKLR_ein*>(window)->ClickPosition(1, 1);
            return int(QDialog::Accepted);
        });
        emit grid.cellDoubleClicked(6, 1); // "Englisch E"
        EXPECT_EQ(grid.item(6, 1)->text(), platform::toQString(first));
        // One pair per line, the outside name before the equals sign and the plan's name after it.
        // The pairs are appended after the fifteen fixed names, so the first lands in entry 16 and
        // the second in entry 17.
        d.SubjectNameMemo->setPlainText(QStringLiteral("Chw=Cho\nInformatik=Inf"));
        d.accept();
    });
    const auto& table = programState().Settings.Fachanpassung;
    // The table counts from 1 and the grid from 0, so the double click on row 6 shows up in entry
    // 7.
    EXPECT_EQ(table[7].plan, first);
    EXPECT_EQ(table[16].external, "Chw");
    EXPECT_EQ(table[16].plan, "Cho");
    // The outside name is cut to seven characters, so "Informatik" is kept as "Informa". The count
    // below is 15 fixed names plus 2 pairs from the memo, 17 in total.
    EXPECT_EQ(table[17].external, "Informa");
    EXPECT_EQ(programState().Settings.FachanpassungZahl, 17);
}

// Two kinds of control are mixed before the reject(). The switch for setting units too often and
// the default class size wait for OK and fall back to their old values. The backup mode, the third
// position bound and the autosave switch are written as soon as they change, so they survive the
// cancel, and the autosave timer runs.
TEST_F(SettingsDialogTest, CancelKeepsWhatChangedAtOnceOnly)
{
    start();
    const int classSize = programState().Def_KlStaerke;
    openSettings([](TEinstellungenForm& d) {
        d.checkBox("Einheiten manuell auch zu oft setzen")->setChecked(true);
        d.spinEdit(SettingsNumber::DefKlStaerke)->setValue(33);
        d.backupRG->button(2)->click();
        d.spinEdit(SettingsNumber::Lagegrenze3)->setValue(180);
        d.checkBox("Automatisches Abspeichern als AUTOSAVE.BAL")->setChecked(true);
        d.reject();
    });
    const Stored stored = readBack();
    EXPECT_FALSE(stored.Zuoft);
    EXPECT_EQ(stored.defKlStaerke, classSize);
    EXPECT_EQ(stored.Backupmodus, 2);
    EXPECT_EQ(stored.Lagegrenze3, 180);
    EXPECT_TRUE(stored.Autosave);
    EXPECT_TRUE(form->Autosavetimer->isActive());
}

TEST_F(SettingsDialogTest, ValuesOutsideTheirRangeAreNotTaken)
{
    start();
    openSettings([](TEinstellungenForm& d) {
        // The spin boxes do the limiting: 500 is pulled back to 200 at once, before OK plays any
        // part. The same happens to the two other values, so a room size of 0 is stored as 1 and 9
        // as 4. The 40 lies inside the range and is stored unchanged.
        QSpinBox* bound1 = d.spinEdit(SettingsNumber::Lagegrenze1);
        bound1->setValue(500);
        EXPECT_EQ(bound1->value(), 200);
        bound1->setValue(40);
        d.spinEdit(SettingsNumber::DefRaumgr)->setValue(0);
        d.spinEdit(SettingsNumber::LangerNachmittagKonz)->setValue(9);
        d.accept();
    });
    const Stored stored = readBack();
    EXPECT_EQ(stored.Lagegrenze1, 40);
    EXPECT_EQ(stored.LangerNachmittagKonz, 4);
    EXPECT_EQ(stored.defRaumgr, 1);
}

// The building bounds come under their heading and explanation; the classroom switch says when to use it.
TEST_F(SettingsDialogTest, TheBuildingBoundsAndTheClassroomSwitchExplainThemselves)
{
    start();
    openSettings([](TEinstellungenForm& d) {
        // The labels are looked up by object name and compared by text, so renaming the widget
        // breaks this test just as a changed wording does.
        const std::vector<std::pair<const char*, QString>> labels = {
            {"GebaeudeUeberschrift", QString::fromUtf8("Unterscheidung von Geb\u00E4uden")},
            {"GebaeudeHinweis",
             QString::fromUtf8("  Verschiedene Geb\u00E4ude werden anhand der Kennzahl f\u00FCr die Lage eines Raumes "
                               "unterschieden.\n  Je nach Differenz der Lagewerte muss eine Pause zwischen den Stunden "
                               "liegen oder sie d\u00FCrfen sogar nur an verschiedenen Tagen verplant werden.")},
        };
        for (const auto& [name, text] : labels) {
            auto* label = d.findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->text(), text) << name;
        }
        // This box is found by its caption, since the test is about its tool tip. If no caption
        // matches, the pointer stays null and the assertion stops before it is used.
        QCheckBox* classroom = nullptr;
        for (QCheckBox* box : d.findChildren<QCheckBox*>())
            if (box->text() == QString::fromUtf8("Klassenzimmer beim Setzen \u00FCberpr\u00FCfen und verplanen"))
                classroom = box;
        ASSERT_NE(classroom, nullptr);
        EXPECT_EQ(classroom->toolTip(), QString::fromUtf8("Diese Option sollte aktiviert werden, wenn der Plan komplett "
                                                          "ist und die Raumvergabe durchgef\u00FChrt wurde!"));
        d.reject();
    });
}

// The captions of the group boxes around a control, innermost first.
QStringList enclosingGroups(const QWidget* control)
{
    // Climbs the parent chain and notes the title at each QGroupBox it meets. A null control gives
    // an empty list instead of a crash. Callers use contains(), so a control in a nested group
    // counts as standing in the outer one too.
    QStringList groups;
    for (const QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            groups << box->title();
    return groups;
}

// Searches check boxes, radio buttons and push buttons alike, since they share QAbstractButton.
// The text must match completely, including case and any ampersand for a shortcut. The first match
// is returned, or null when there is none.
QAbstractButton* buttonWithText(const QWidget& dialog, const QString& text)
{
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The controls of the pages stand in their groups, and on "Laden / Speichern / Dateien" the
// loading and additional-file groups on the left, the saving group on the right.
TEST_F(SettingsDialogTest, TheControlsOfThePagesStandInTheirGroups)
{
    start();
    const QString loading = QString::fromUtf8("Optionen beim Laden der Stundenplandatei");
    const QString extras = QString::fromUtf8("Aktuelle Zusatzdateien");
    const QString saving = QString::fromUtf8("Optionen beim Speichern der Stundenplandatei");
    const QString shown = QString::fromUtf8("Was wird angezeigt ?");
    const QString planned = QString::fromUtf8("Verplant/Soll -  Anzeige");
    const QString other = QString::fromUtf8("Sonstige Anzeigen");
    const QString mainPlan = QString::fromUtf8("Hauptplan / Klasseninfo");
    const QString rooms = QString::fromUtf8("Behandlung der R\u00E4ume bei Stundenverplanungen");
    const QString letterCase = QString::fromUtf8("Gro\u00DF- und Kleinschreibung");
    const QString couplings = QString::fromUtf8("Kopplungen");
    const QString teacherRating = QString::fromUtf8("Lehrerplanbewertung");
    const QString unitRating = QString::fromUtf8("Einheitenbewertung");
    const QString defaults = QString::fromUtf8("Ersatzwerte");
    const QString noon = QString::fromUtf8("Schuldaten/Mittagspause");
    const QString afternoon = QString::fromUtf8("Beachtung des Nachmittagsunterrichts");
    // Caption on the left, title of an enclosing group on the right. The captions are UTF-8 here
    // and go through fromUtf8() below, unlike the Windows-1252 text given to checkBox().
    const std::vector<std::pair<const char*, QString>> buttons = {
        {"Automatische Fachraumvergabe", rooms},
        {"Bei Klassen-, Lehrer-, F\u00E4cher- und Raumk\u00FCrzeln Gro\u00DF- und Kleinschreibung unterscheiden", letterCase},
        {"Manuell ohne Vorschlag", couplings},
        {"Kopplungsarten in Pl\u00E4nen farbig unterscheiden", couplings},
        {"Nachmittagsstunden beachten, falls dies f\u00FCr die Lehrkraft in den Grunddaten eingestellt ist", teacherRating},
        {"Lehrerplanbewertung der fr\u00FCheren Version verwenden", teacherRating},
        {"Geteilte Einheiten gemeinsam bewerten (z.B. Physik und Physik\u00FCbungen)", unitRating},
        {"\u00DCberpr\u00FCfung der Mittagspause in der automatischen Poolverplanung aktivieren", noon},
        {"Andere Festlegung der Mittagspause", noon},
        {"\"Lange Nachmittage\" beachten", afternoon},
        {"Mittagspause markieren", shown},
        {"Pausen markieren", shown},
        {"L\u00FCcken in Lehrerpl\u00E4nen markieren", shown},
        {"Kopplung markieren", shown},
        {"Aufsichten markieren", shown},
        {"Sperrungen zeigen", shown},
        {"Pfeile f\u00FCr alle Zeitrasterabweichungen anzeigen", shown},
        {"Anzeige Verplant/Soll in Kopfzeile", planned},
        {"Deputat anzeigen", planned},
        {"Lehrerplanbewertung neben Donnerstag anzeigen", other},
        {"Bei Raumauswahl Kurznamen verwenden", other},
        {"Bei Doppelklassen parallele Einheiten anzeigen", other},
        {"Im Hauptdialog die Lehrerbemerkung anzeigen", other},
        {"Stundendurchschnitt anzeigen", mainPlan},
        {"Beim Laden die Planeintr\u00E4ge nach der Fachliste sortieren", loading},
        {"Test auf Doppelstundenparameter beim Laden aktiv", loading},
        {"Modul zur Deputatverteilung", extras},
        {"Planeditor", extras},
        {"Sch\u00FClerdaten in der Stundenplandatei abspeichern (empfohlen)", saving},
        {"Keine Sicherungskopie erstellen", saving},
        {"Automatisches Abspeichern als AUTOSAVE.BAL", saving},
    };
    openSettings([&](TEinstellungenForm& d) {
        for (const auto& [text, group] : buttons) {
            const QAbstractButton* control = buttonWithText(d, QString::fromUtf8(text));
            ASSERT_NE(control, nullptr) << text;
            EXPECT_TRUE(enclosingGroups(control).contains(group)) << text << " in " << group.toStdString();
        }
        // Controls without a caption of their own can't be found by text, so they are reached
        // through their settings number or their member. The last two go through checkBox(), whose
        // argument is Windows-1252: the umlaut is the single byte 0xFC.
        const std::vector<std::pair<const QWidget*, QString>> others = {
            {d.spinEdit(SettingsNumber::DefKlStaerke), defaults},
            {d.spinEdit(SettingsNumber::DefKoppl), defaults},
            {d.spinEdit(SettingsNumber::Kernstundengrenze), noon},
            {d.MittagRow, noon},
            {d.spinEdit(SettingsNumber::LangerNachmittag), afternoon},
            {d.spinEdit(SettingsNumber::LangerNachmittagWS), afternoon},
            {d.WishListGroup, extras},
            {d.LWuenscheAutoCB, extras},
            {d.WishRemoveButton, extras},
            {d.BackupFolderEdit, saving},
            {d.spinEdit(SettingsNumber::Autosavezeit), saving},
            {d.checkBox("Lehrerbemerkungen in der Datei verschleiern (kein Schutz der Daten)"), saving},
            {d.checkBox("Sch\xFClernamen verschleiern (kein Schutz der Daten)"), saving},
        };
        for (const auto& [control, group] : others) {
            ASSERT_NE(control, nullptr) << group.toStdString();
            // A failure names the group alone, because spin boxes and edit fields have no text
            // that could identify them.
            EXPECT_TRUE(enclosingGroups(control).contains(group)) << group.toStdString();
        }
        // The columns of the file page.
        for (const QString& group : {loading, extras, saving}) {
            const QGroupBox* box = nullptr;
            for (const QGroupBox* b : d.findChildren<QGroupBox*>())
                if (b->title() == group)
                    box = b;
            ASSERT_NE(box, nullptr) << group.toStdString();
            // Splitter widget 0 is the left column and widget 1 the right. isAncestorOf() accepts
            // a box at any depth, so extra containers inside a column don't matter.
            EXPECT_TRUE(d.FilesSplitter->widget(group == saving ? 1 : 0)->isAncestorOf(box)) << group.toStdString();
        }
        // The autosave interval reads as one sentence.
        QStringList row;
        const QLayout* rowLayout = d.AutosaveRow->layout();
        // Walks the layout in its own order, which is the reading order. Stretches and spacers
        // have no widget and are skipped; a label adds its text, anything else a "#". The spin box
        // between the two labels therefore gives "Alle ", "#" and the rest of the sentence.
        for (int i = 0; i < rowLayout->count(); ++i)
            if (const QWidget* w = rowLayout->itemAt(i)->widget())
                row << (qobject_cast<const QLabel*>(w) ? qobject_cast<const QLabel*>(w)->text() : QStringLiteral("#"));
        EXPECT_EQ(row, (QStringList{QStringLiteral("Alle "), QStringLiteral("#"), QStringLiteral("Minuten automatisch speichern")}));
        d.reject();
    });
}

TEST_F(SettingsDialogTest, PositionBoundsOutOfOrderKeepTheDialogOpenUntilMended)
{
    start();
    // Two answers are needed because both ways of leaving are refused once: accept() shows the
    // message and so does close(). The third attempt, after the correction, must not ask again,
    // which the message count of 2 confirms.
    dialogs.answer(Button::Ok, "Lagegrenzen").answer(Button::Ok, "Lagegrenzen");
    openSettings([](TEinstellungenForm& d) {
        d.spinEdit(SettingsNumber::Lagegrenze1)->setValue(100);
        // Equal bounds already count as out of order: 100 and 100 is refused, 100 and 120 is
        // accepted. The hint follows the values while they are edited and does not wait for OK.
        d.spinEdit(SettingsNumber::Lagegrenze2)->setValue(100);
        EXPECT_FALSE(d.LagegrenzenHinweis->isHidden());
        d.accept();
        // A refused accept() must leave the result untouched. It is still 0 here, and the dialog
        // stays open for the next steps.
        EXPECT_EQ(d.result(), 0);
        EXPECT_FALSE(d.close());
        d.spinEdit(SettingsNumber::Lagegrenze2)->setValue(120);
        EXPECT_TRUE(d.LagegrenzenHinweis->isHidden());
        d.accept();
    });
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_NE(dialogs.messages()[0].text.find("Sie m\xFCssen diese Werte zuerst korrigieren!"), std::string::npos);
    EXPECT_EQ(readBack().Lagegrenze2, 120);
}

TEST_F(SettingsDialogTest, ColoursAndColourModesAreTakenOnOkOnly)
{
    start();
    ResetPlanColors();
    // The default colour is remembered after the reset, so the cancelled pass has a known value to
    // return to. wc1 is set to black for the same reason: olive can then come only from the
    // dialog.
    const Color placement = programState().Colors.pcSetzMoegl;
    const int row = colourRow(ColorGroup::Plan, &programState().Colors.pcSetzMoegl);
    programState().Colors.wc1 = colors::Black;
    // The cancelled pass has to run first. It expects the untouched colours and mode 0, which
    // would no longer be there once the OK pass had stored red, olive and the new mode.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        openSettings([ok, row, placement](TEinstellungenForm& d) {
            d.PageControl1->setCurrentIndex(3);
            EXPECT_EQ(d.PageControl1->tabText(3), QStringLiteral("Farben"));
            chooseColour(*d.colorList(ColorGroup::Plan), row, colors::Red);
            d.FarbenPages->setCurrentIndex(1);
            // Row 1 is the second entry of the lesson quality list, the one that writes wc1. The
            // list belongs to the second colour page, so that page is brought to the front first.
            chooseColour(*d.colorList(ColorGroup::LessonQuality), 1, colors::Olive);
            d.Lfarbgroup->button(4)->click(); // "Klassenfarbe als Textfarbe"
            EXPECT_EQ(programState().Colors.pcSetzMoegl, placement) << "not before OK";
            ok ? d.accept() : d.reject();
        });
        EXPECT_EQ(programState().Colors.pcSetzMoegl, ok ? colors::Red : placement);
        EXPECT_EQ(programState().Colors.wc1 == colors::Olive, ok);
        EXPECT_EQ(programState().Colors.PlacementScale[5], programState().Colors.pcSetzMoegl) << "the scale is rebuilt";
        // The button id and the stored mode are different numbers: button 4 is written as 13. The
        // last part of this test goes the other way, where a stored 13 must tick button 4 again.
        EXPECT_EQ(readBack().LFarbmodus, ok ? 13 : 0);
    }
    // The colours reach the settings file.
    const DisplayColors now = programState().Colors;
    programState().Colors.pcSetzMoegl = colors::Black;
    LoadColorSettings(tnewinifile(dir / "korva0.ini"));
    EXPECT_EQ(programState().Colors.pcSetzMoegl, colors::Red);
    programState().Colors = now;

    int shownMode = -1;
    openSettings([&shownMode](TEinstellungenForm& d) {
        shownMode = d.Lfarbgroup->checkedId();
        d.reject();
    });
    EXPECT_EQ(shownMode, 4);
}

TEST_F(SettingsDialogTest, StandardColoursResetTheTickedAreasAtOnce)
{
    start();
    ResetPlanColors();
    ResetPoolColors();
    // Taken after both resets, so it holds the standard colours. Three colours from three areas
    // are then changed to fuchsia: the plan colour is reset through the button, the pool colour by
    // leaving the page, and the form colour has no tick and must stay fuchsia.
    const DisplayColors defaults = programState().Colors;
    programState().Colors.pcText = colors::Fuchsia;
    programState().Colors.PoolUe = colors::Fuchsia;
    programState().Colors.vcForm = colors::Fuchsia;
    openSettings([&defaults](TEinstellungenForm& d) {
        d.PageControl1->setCurrentIndex(3);
        d.FarbenPages->setCurrentIndex(2);
        d.resetBox(ColorGroup::Plan)->setChecked(true);
        // The reset writes to the program state straight away and does not wait for OK, which is
        // why the reject() at the end doesn't bring fuchsia back.
        d.StandardfarbenButton->click();
        EXPECT_EQ(d.colorList(ColorGroup::Plan)->StoredColor(0), defaults.pcText) << "the list is refilled";
        // Leaving the page carries out what is ticked there; entering it again starts unticked.
        d.resetBox(ColorGroup::Pool)->setChecked(true);
        d.FarbenPages->setCurrentIndex(0);
        d.FarbenPages->setCurrentIndex(2);
        EXPECT_FALSE(d.resetBox(ColorGroup::Pool)->isChecked());
        d.reject();
    });
    EXPECT_EQ(programState().Colors.pcText, defaults.pcText) << "kept although cancelled";
    EXPECT_EQ(programState().Colors.PoolUe, defaults.PoolUe);
    EXPECT_EQ(programState().Colors.vcForm, colors::Fuchsia) << "an area not ticked is left alone";
}

TEST_F(SettingsDialogTest, FontsAreChosenInTheFontDialogAndTakenOnOkOnly)
{
    start();
    const DisplayFonts before = programState().Fonts;
    // Row 7 is "Miniplan".
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // The settings dialog is shown first, the font dialog twice while it is open.
        dialogs.answerModal(kSettingsFormName, [ok](void* window) {
            auto& d = *static_cast<TEinstellungenForm*>(window);
            EXPECT_EQ(d.FontGrid->rowCount(), 10);
            EXPECT_EQ(d.FontGrid->item(7, 0)->text(), QStringLiteral("Miniplan"));
            // Uses the first font answer, Arial at 12 points, and the grid shows the new size in
            // brackets at once. The program state follows on OK only, as the size check after the
            // loop shows.
            d.editFont(7);
            const QString shown = d.FontGrid->item(7, 1)->text();
            EXPECT_TRUE(shown.endsWith(QStringLiteral(" (12)"))) << shown.toStdString();
            d.editFont(2); // cancelled: the row stays
            EXPECT_EQ(d.FontGrid->item(2, 1)->text().toStdString(), FontGridText(programState().Fonts.StatBoxF));
            ok ? d.accept() : d.reject();
            return d.result();
        });
        dialogs.answerModal("FontDialog1", [](void* window) {
            static_cast<QFontDialog*>(window)->setCurrentFont(QFont(QStringLiteral("Arial"), 12));
            return int(QDialog::Accepted);
        });
        dialogs.answerModal("FontDialog1", [](void*) { return int(QDialog::Rejected); });
        form->command(QStringLiteral("Extras/Einstellungen"))->trigger();
        EXPECT_EQ(dialogs.pending(), 0u);
        // After the cancelled pass the size must be the one from before the test, after the OK
        // pass 12. The font of row 2 keeps its name in both, as its dialog was cancelled.
        EXPECT_EQ(programState().Fonts.mplF.size, ok ? 12 : before.mplF.size);
        EXPECT_EQ(programState().Fonts.StatBoxF.name, before.StatBoxF.name);
    }
    const DisplayFonts now = programState().Fonts;
    // Emptied first, so that a size of 12 after loading proves the value came from the file.
    programState().Fonts.mplF = {};
    LoadFontSettings(tnewinifile(dir / "korva0.ini"));
    EXPECT_EQ(programState().Fonts.mplF.size, 12) << "the font reaches the settings file";
    programState().Fonts = now;
}

TEST_F(SettingsDialogTest, NoonValuesOnOkAndTheCoreHourLimitAtOnce)
{
    start();
    // TearDown doesn't restore this value, because it is not part of Settings. It is saved here
    // and put back at the end of the test.
    const std::uint8_t coreHours = programState().Kernstundengrenze;
    tdaten2& plan = form->plan();
    // Zero for both limits means that the plan has no noon break of its own. The dialog then opens
    // with the box unticked and the row of the two hours hidden, as the first two checks expect.
    plan.MittagspauseMin = plan.MittagspauseMax = 0;
    // Cancel comes before OK, because the OK pass leaves 5 and 7 in the plan. A further opening
    // would then no longer start from the state without a noon break.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        openSettings([ok](TEinstellungenForm& d) {
            EXPECT_FALSE(d.mittagextraCB->isChecked());
            EXPECT_TRUE(d.MittagRow->isHidden());
            d.mittagextraCB->setChecked(true);
            EXPECT_FALSE(d.MittagRow->isHidden());
            d.Mittagab->setValue(5);
            d.Mittagbis->setValue(7);
            // Set in both passes, but it takes effect without OK. The plan's own limits 5 and 7
            // behave differently and arrive only after accept().
            d.spinEdit(SettingsNumber::Kernstundengrenze)->setValue(3);
            // Without regard for the afternoon its limit has no meaning, so the field is disabled
            // as soon as the box is unticked.
            d.nachbeachtenCB->setChecked(false);
            EXPECT_FALSE(d.spinEdit(SettingsNumber::LangerNachmittag)->isEnabled());
            ok ? d.accept() : d.reject();
        });
        EXPECT_EQ(plan.MittagspauseMin, ok ? 5 : 0);
        EXPECT_EQ(plan.MittagspauseMax, ok ? 7 : 0);
        EXPECT_EQ(programState().Kernstundengrenze, 3) << "kept also when cancelled";
    }
    programState().Kernstundengrenze = coreHours;
}

TEST_F(SettingsDialogTest, TheDialogOpensOnThePageItWasLeftOn)
{
    start();
    openSettings([](TEinstellungenForm& d) {
        d.PageControl1->setCurrentIndex(6);
        d.reject();
    });
    int shown = -1;
    openSettings([&shown](TEinstellungenForm& d) {
        shown = d.PageControl1->currentIndex();
        d.reject();
    });
    EXPECT_EQ(shown, 6);
    tnewinifile ini(dir / "korva0.ini");
    // The file doesn't hold the tab index: tab 6 is stored under number 8. The check through the
    // dialog covers the way back from 8 to 6, and this one pins the number in the file.
    EXPECT_EQ(ini.ReadInteger("Einstellungen", "Register", 0), 8);
}

TEST_F(SettingsDialogTest, DeletingAllUnitsAsksFirst)
{
    const fs::path copy = dir / "schule.BAL";
    fs::copy_file(kSettingsExamplePlan, copy);
    start(copy.string());
    const std::uint16_t units = form->plan().EinheitenZahl;
    ASSERT_GT(units, 0);
    QAction* all = form->command(QStringLiteral("L\u00F6schen/Unterrichtseinheiten aus den Grunddaten l\u00F6schen/"
                                                "Alle Einheiten l\u00F6schen"));
    ASSERT_TRUE(all->isEnabled());
    // The text is the start of the question that is expected, and No must leave the number of
    // units as it was. The Yes comes at the very end, when other units have already been deleted.
    dialogs.answer(Button::No, "Wirklich alle Unterrichtseinheiten");
    all->trigger();
    EXPECT_EQ(form->plan().EinheitenZahl, units);
    // The lesson-unit filter chooses the units to delete: here those of the first teacher.
    QAction* chosen = form->command(QStringLiteral("L\u00F6schen/Unterrichtseinheiten aus den Grunddaten l\u00F6schen/"
                                                   "Einheiten ausw\u00E4hlen"));
    ASSERT_TRUE(chosen->isEnabled());
    std::uint16_t ofFirstTeacher = 0;
    // Counts what the filter is going to find: units of teacher 1 that also have a class and a
    // subject. A unit with 0 for either belongs to no member of the class or subject set, so it is
    // not chosen and survives. Each comparison adds 0 or 1.
    for (std::size_t u = 1; u <= units; ++u)
        ofFirstTeacher += form->plan().unit(u)->Lehrer == 1 && form->plan().unit(u)->Klasse != 0 &&
                          form->plan().unit(u)->Fach != 0;
    ASSERT_GT(ofFirstTeacher, 0);
    dialogs.answerModal(kUnitFilterWindowName, [](void* w) {
        auto& filter = *static_cast<TUeFilterForm*>(w);
        filter.AlleKlassenBtn->click();
        filter.AlleFaecherBtn->click();
        // Set number 2 of the filter holds the teachers. Classes and subjects are opened fully by
        // the two buttons, so the teacher set with its single member 1 is what limits the choice.
        TAuswahlMenge first{};
        IncludeSetMember(1, first);
        filter.setFilterSet(2, first);
        filter.OkBtn->click();
        return filter.result();
    });
    dialogs.answer(Button::Yes, "Wirklich die ausgew\xE4hlten Unterrichtseinheiten");
    chosen->trigger();
    // The difference is exact, so the test fails both when a unit of the teacher remains and when
    // one unit too many is deleted.
    EXPECT_EQ(form->plan().EinheitenZahl, units - ofFirstTeacher);
    dialogs.answer(Button::Yes, "Wirklich alle Unterrichtseinheiten");
    all->trigger();
    EXPECT_EQ(form->plan().EinheitenZahl, 0);
}

// "Raumbelegungen löschen ...": the lesson-unit filter chooses the units, a No keeps every room,
// a Yes frees the rooms of the chosen teacher's lessons and no other.
TEST_F(SettingsDialogTest, RoomAssignmentsOfTheChosenUnitsAreDeletedAfterAYes)
{
    const fs::path copy = dir / "schule.BAL";
    fs::copy_file(kSettingsExamplePlan, copy);
    start(copy.string());
    tdaten2& plan = form->plan();
    // Counts the slots in which the teacher has a room; a room number of 0 means none. It reads
    // the plan anew on every call, so calls before and after a command can be compared.
    const auto roomsOf = [&plan](std::size_t teacher) {
        int rooms = 0;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            rooms += GetTeacherRoom(plan, teacher, s, 1) > 0 ? 1 : 0;
        return rooms;
    };
    // Two teachers with rooms are needed: one whose rooms are deleted and one who shows that the
    // others are left alone. The search ends as soon as both are found.
    std::vector<std::size_t> withRooms;
    for (std::size_t t = 1; t <= plan.LehrerZahl && withRooms.size() < 2; ++t)
        if (roomsOf(t) > 0)
            withRooms.push_back(t);
    ASSERT_EQ(withRooms.size(), 2u) << "the example plan has teachers with rooms";
    const std::size_t chosenTeacher = withRooms[0], other = withRooms[1];
    const int otherRooms = roomsOf(other);
    QAction* item = form->command(QStringLiteral("L\u00F6schen/Raumbelegungen l\u00F6schen ..."));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    // A queued answer serves one window, so this has to be called again before each trigger. It
    // also has to come before the Yes or No, since the filter opens first and the question follows
    // its OK.
    const auto chooseTeacher = [&] {
        dialogs.answerModal(kUnitFilterWindowName, [chosenTeacher](void* w) {
            auto& filter = *static_cast<TUeFilterForm*>(w);
            filter.AlleKlassenBtn->click();
            filter.AlleFaecherBtn->click();
            TAuswahlMenge teacher{};
            IncludeSetMember(chosenTeacher, teacher);
            filter.setFilterSet(2, teacher);
            filter.OkBtn->click();
            return filter.result();
        });
    };
    const int before = roomsOf(chosenTeacher);
    chooseTeacher();
    // The full wording is given once, with a carriage return as its line break. The second answer
    // needs no more than the beginning.
    dialogs.answer(Button::No, "Die Raumbelegungen f\xFCr die ausgew\xE4hlten Unterrichtseinheiten\rwirklich l\xF6schen?");
    item->trigger();
    EXPECT_EQ(roomsOf(chosenTeacher), before);
    chooseTeacher();
    dialogs.answer(Button::Yes, "Die Raumbelegungen");
    item->trigger();
    EXPECT_EQ(roomsOf(chosenTeacher), 0);
    EXPECT_EQ(roomsOf(other), otherRooms);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(SettingsDialogTest, RoomAssignmentGoesOffOnlyAfterAYesAndTwoBoxesTellWhatTheyMean)
{
    start();
    openSettings([this](TEinstellungenForm& d) {
        ASSERT_TRUE(d.fachraumauto->isChecked());
        // The literal is split after \xFC because a hex escape takes in every following hex digit,
        // and the "b" of the next syllable is one. Answering No puts the tick back, so the second
        // setChecked(false) is again a change and asks again.
        dialogs.answer(Button::No, "Soll die Fachraum\xFC" "berpr\xFC" "fung wirklich ausgeschaltet werden?");
        d.fachraumauto->setChecked(false);
        EXPECT_TRUE(d.fachraumauto->isChecked());
        dialogs.answer(Button::Yes, "Fachraum\xFC" "berpr\xFC" "fung");
        d.fachraumauto->setChecked(false);
        EXPECT_FALSE(d.fachraumauto->isChecked());
        // Notices with nothing but an OK: they inform, and the change stands. Each is queued right
        // before the control that raises it.
        dialogs.answer(Button::Ok, "Wichtig:\rDiese Einstellung betrifft alle folgenden Stundenverplanungen");
        d.checkBox("Sch\xFClerzahl beim Verplanen von Stunden beachten")->setChecked(false);
        dialogs.answer(Button::Ok, "erst beim n\xE4" "chsten Programmstart");
        // click() toggles the box whatever its state was, so the notice comes without the test
        // knowing the default. setChecked() would do nothing if the value were the same already.
        d.checkBox("Hintergrundfenster anzeigen")->click();
        d.accept();
    });
    EXPECT_FALSE(programState().Settings.mitfachraum);
    EXPECT_FALSE(programState().Settings.MitSchuelerzahl);
}

TEST_F(SettingsDialogTest, TheTeacherRoomClassesAndTheSpecialHoursWithRoomsAreChosenAtOnce)
{
    const fs::path copy = dir / "schule.BAL";
    fs::copy_file(kSettingsExamplePlan, copy);
    start(copy.string());
    tdaten2& plan = form->plan();
    ASSERT_GE(plan.KlassenZahl, 2);
    // Bit 0x800 of the class flags marks a class for the teacher room. It is cleared for each
    // class and then set for class 2, so the memo must show exactly that short name. The mask
    // leaves the other flags as they are.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        plan.schoolClass(k)->Klassenflags &= static_cast<std::uint16_t>(~0x800);
    plan.schoolClass(2)->Klassenflags |= 0x800;
    ClearSet(programState().SpecialHoursWithRoom);
    openSettings([&](TEinstellungenForm& d) {
        EXPECT_EQ(d.memo_lehrerraum->toPlainText().trimmed(), platform::toQString(plan.schoolClass(2)->Kuerzel));
        dialogs.answerModal("TKLR_ein", [](void* w) {
            auto& selection = *static_cast<TKLR_ein*>(w);
            selection.AlleBtnClick();
            selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return selection.result();
        });
        // Uses the answer queued just above, which chooses all classes. The memo then shows the
        // word for all instead of a list of names.
        d.editTeacherRoomClasses();
        EXPECT_EQ(d.memo_lehrerraum->toPlainText(), QStringLiteral("A l l e"));
        // Only the special hours that may carry a room are kept.
        dialogs.answerModal("TKLR_ein", [](void* w) {
            auto& selection = *static_cast<TKLR_ein*>(w);
            selection.AlleBtnClick();
            selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return selection.result();
        });
        d.editSpecialHoursWithRoom();
        d.reject();
    });
    // The dialog was left with reject(), and the bit is set for each class all the same, so the
    // choice was written to the plan when the selection window closed.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        EXPECT_TRUE(plan.schoolClass(k)->Klassenflags & 0x800) << k;
    // All special hours were chosen, but the stored set must equal the one worked out from the
    // plan, which holds those that may have a room. The check for an empty set makes sure that two
    // empty sets are not being compared.
    TAuswahlMenge roomable = BuildRoomSpecialHourSet(plan);
    EXPECT_EQ(programState().SpecialHoursWithRoom, roomable);
    EXPECT_FALSE(IsSetEmpty(programState().SpecialHoursWithRoom));
    tnewinifile ini(dir / "korva0.ini");
    EXPECT_FALSE(ini.ReadString("Verplanen", "SonderMitRaum", "").empty());
}

TEST_F(SettingsDialogTest, TheBackupFolderIsChosenAtOnce)
{
    start();
    const fs::path backups = dir / "sicherung";
    fs::create_directory(backups);
    openSettings([&](TEinstellungenForm& d) {
        EXPECT_FALSE(d.BackupFolderEdit->isEnabled());
        dialogs.answerModal("Ordnerauswahl", [&](void* w) {
            auto& chooser = *static_cast<QFileDialog*>(w);
            // The folder is set both as the directory and as the selection, so that accepting
            // yields this folder.
            chooser.setDirectory(QString::fromStdString(backups.string()));
            chooser.selectFile(QString::fromStdString(backups.string()));
            // QFileDialog declares accept() as protected, while QDialog has it public. The call
            // through the base reference compiles and, being virtual, still runs the file dialog's
            // own version.
            static_cast<QDialog&>(chooser).accept();
            return chooser.result();
        });
        d.BackupFolderButton->click();
        // Joining with an empty name adds the closing separator, so "sicherung" is expected as
        // "sicherung/" in the field and in the settings file.
        EXPECT_EQ(d.BackupFolderEdit->text().toStdString(), (backups / "").string());
        d.reject();
    });
    EXPECT_EQ(readBack().Backupordner, (backups / "").string());
}

TEST_F(SettingsDialogTest, TheWishFileIsLoadedAndRemovedAndTheCheckPlacesSwitchAtOnce)
{
    start();
    const fs::path wishes = dir / "wuensche.txt";
    // Two entries, each ended by a carriage return and line feed. The report further down finds
    // them incorrect, yet both are counted, so WunschZahl() is 2 after loading.
    ASSERT_TRUE(platform::writeFileAtomically(wishes, "#K,-3,Xy,M,5a\r\n#L,2,Ab,5\r\n").ok);
    ClearWishList();
    // One bit per place where wishes are checked; all are on except the collective plan. In the
    // dialog this is the third box, which is why `shown` is false at index 2 alone.
    programState().Settings.LWuenschePruefen0 = 255 & ~kWishCheckCollectivePlan;
    openSettings([&](TEinstellungenForm& d) {
        EXPECT_TRUE(d.WishListGroup->isEnabled());
        EXPECT_FALSE(d.WishFileEdit->isEnabled()) << "the name is chosen, not typed";
        ASSERT_EQ(d.LWCb.size(), 5u);
        const bool shown[] = {true, true, false, true, true};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(d.LWCb[i]->isChecked(), shown[i]) << i;
        dialogs.answerModal("WunschdateiAuswahl", [&](void* w) {
            auto& chooser = *static_cast<QFileDialog*>(w);
            chooser.selectFile(QString::fromStdString(wishes.string()));
            static_cast<QDialog&>(chooser).accept();
            return chooser.result();
        });
        // The names of this file are no teachers of the plan: the report lists them.
        dialogs.answer(Button::Ok, "Folgende Wunscheintr\xE4ge sind nicht korrekt:");
        dialogs.answer(Button::Ok, "Die Wunschlistendatei wurde geladen");
        d.WishFileButton->click();
        EXPECT_EQ(WunschZahl(), 2u);
        EXPECT_EQ(d.WishFileEdit->text(), QStringLiteral("wuensche.txt"));
        EXPECT_EQ(d.WishFolderLabel->text(), QString::fromStdString(dir.path().string()));
        // Without a wish file at start the program loads none automatically.
        EXPECT_FALSE(d.LWuenscheAutoCB->isChecked());
        d.LWuenscheAutoCB->click();
        // Switching automatic loading on stores 255, and removing the wish file sets it back to 0.
        // Both happen on the click, as the dialog is still open here.
        EXPECT_EQ(programState().Settings.LWuenscheLaden0, 255);
        // The third box completes the mask to 255 and the check is active. Unticking the first box
        // then removes the teaching load bit and the active flag goes off, which leaves the value
        // that is compared after the dialog is closed.
        d.LWCb[2]->click();
        EXPECT_TRUE(distributionServices().WunschpruefungAktiv);
        d.LWCb[0]->click();
        EXPECT_FALSE(distributionServices().WunschpruefungAktiv);
        d.reject();
    });
    // Cancelling keeps what the group changed.
    EXPECT_EQ(programState().Settings.Wunschdatei, wishes.string());
    EXPECT_EQ(programState().Settings.LWuenschePruefen0, 255 & ~kWishCheckTeachingLoad);

    // The second opening builds its controls from the stored state, so it shows that file,
    // automatic loading and boxes were kept although the first one was cancelled. Removing the
    // file then clears the list, the name and the automatic loading together.
    openSettings([&](TEinstellungenForm& d) {
        EXPECT_EQ(d.WishFileEdit->text(), QStringLiteral("wuensche.txt"));
        EXPECT_TRUE(d.LWuenscheAutoCB->isChecked());
        EXPECT_TRUE(d.LWCb[2]->isChecked());
        d.WishRemoveButton->click();
        EXPECT_FALSE(d.LWuenscheAutoCB->isChecked());
        EXPECT_TRUE(d.WishFileEdit->text().isEmpty());
        d.reject();
    });
    EXPECT_EQ(WunschZahl(), 0u);
    EXPECT_FALSE(distributionServices().WunschpruefungAktiv);
    EXPECT_TRUE(programState().Settings.Wunschdatei.empty());
    EXPECT_EQ(programState().Settings.LWuenscheLaden0, 0);
}

TEST_F(SettingsDialogTest, TheWindowKeepsItsSizeAndTheSizesOfItsGroups)
{
    start();
    int poolHeight = 0;
    openSettings([&](TEinstellungenForm& d) {
        d.PageControl1->setCurrentIndex(3);
        d.show();
        d.resize(760, 540);
        // A splitter knows its real sizes only after the window has been shown and the layout has
        // run, so the events are processed before sizes() is read and again after it is changed.
        QApplication::processEvents();
        // The pool colours grow at the cost of the room window's.
        const QList<int> sizes = d.PoolColoursSplitter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        d.PoolColoursSplitter->setSizes({sizes[0] + 30, sizes[1] - 30});
        QApplication::processEvents();
        // Read back instead of calculated, because the splitter may not grant the full 30 pixels
        // if a part has reached its minimum height. What it really took is what must be stored.
        poolHeight = d.PoolColoursSplitter->sizes().front();
        d.FarbenPages->setCurrentIndex(1);
        d.reject();
    });
    {
        // The block ends this ini object before the dialog is opened again and works on the same
        // file. The sizes are there although the dialog was left with reject().
        tnewinifile ini(dir / "korva0.ini");
        EXPECT_EQ(ini.ReadInteger("Einstellungen", "Reg_Farben", -1), 1);
        EXPECT_EQ(ini.ReadInteger("Einstellungen", "F1_gb11_h", 0), poolHeight);
        EXPECT_EQ(ini.ReadInteger("Einstellungen", "Width", 0), 760);
    }
    openSettings([&](TEinstellungenForm& d) {
        EXPECT_EQ(d.width(), 760);
        EXPECT_EQ(d.FarbenPages->currentIndex(), 1);
        d.PageControl1->setCurrentIndex(3);
        d.FarbenPages->setCurrentIndex(0);
        d.show();
        QApplication::processEvents();
        // Ten pixels of leeway, since the layout may divide the height slightly differently. This
        // is less than the 30 moved above, so if the splitter took the full move, the original
        // division would not pass.
        EXPECT_NEAR(d.PoolColoursSplitter->sizes().front(), poolHeight, 10);
        d.reject();
    });
}

} // namespace

TEST_F(SettingsDialogTest, HelpAndF1OpenTheManualPageOfThePageShown)
{
    start();
    std::vector<std::string> opened;
    // Records the addresses instead of opening a browser. The opener writes into a local vector by
    // reference, so it must not outlive this test; the previous one is kept to be put back.
    const platform::AddressOpener previous = platform::setAddressOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    const ManualBrowserLauncher previousLauncher = SetManualBrowserLauncher({});
    viewServices().HandbuchAdresse = "https://hilfe.example.org";
    // With the internal browser off and the launcher empty, a request for the manual goes to the
    // opener set above, where it can be recorded.
    programState().Settings.BrowserIntern = false;
    // In the order of the visible tabs. A new page needs its manual name at the same place in this
    // list, or the comparison at the end is shifted.
    const std::vector<std::string> expected = {
        "k_einstellungen_bedienung.html", "k_einstellungen_plananzeigen.html", "k_einstellungen_schriften.html",
        "k_einstellungen_farben.html",    "k_einstellungen_defaultwerte.html", "k_einstellungen_dateien.html",
        "k_einstellungen_mittag.html"};
    openSettings([&](TEinstellungenForm& dialog) {
        int visible = 0;
        // The page for the subject names has no visible tab and no entry in the list. It is left
        // out both in this count and in the loop below.
        for (int page = 0; page < dialog.PageControl1->count(); ++page)
            visible += dialog.PageControl1->isTabVisible(page) ? 1 : 0;
        ASSERT_EQ(visible, static_cast<int>(expected.size()));
        QPushButton* help = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Hilfe"))
                help = b;
        ASSERT_NE(help, nullptr);
        for (int page = 0; page < dialog.PageControl1->count(); ++page) {
            if (!dialog.PageControl1->isTabVisible(page))
                continue;
            dialog.PageControl1->setCurrentIndex(page);
            help->click();
            // F1 as the planner presses it: to the control that has the focus, through the
            // program's own key handling.
            QApplication::setActiveWindow(&dialog);
            dialog.PageControl1->setFocus();
            // The window may not receive the focus, for instance when the platform doesn't
            // activate it. Then there is no focus widget and the key goes to the dialog itself.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
            // sendEvent() delivers at once and doesn't take ownership, so the event can live on
            // the stack and the address is recorded before the next page is shown.
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(target, &f1);
        }
        dialog.reject();
    });
    // Two requests per page, first the button and then F1. Page i is therefore found at 2i and 2i
    // + 1: the second page at 2 and 3, and 14 entries in all for seven pages.
    ASSERT_EQ(opened.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string address = "https://hilfe.example.org/handbuch/korva/korva.html?" + expected[i];
        EXPECT_EQ(opened[2 * i], address) << "Hilfe";
        EXPECT_EQ(opened[2 * i + 1], address) << "F1";
        // The page is part of the manual that comes with the program.
        EXPECT_TRUE(fs::is_regular_file(fs::path(testing_support::sourceDir()) / "apps/korva2/handbuch/korva" / expected[i]))
            << expected[i];
    }
    // Launcher, opener and manual address are global and not covered by TearDown, so they are put
    // back here by hand.
    SetManualBrowserLauncher(previousLauncher);
    platform::setAddressOpener(previous);
    viewServices().HandbuchAdresse.clear();
}
