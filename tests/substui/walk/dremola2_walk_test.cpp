// Every command of the substitution planner's main window, tried out on the example school's
// Monday with its two absent teachers, their lessons and one of them covered: each menu entry
// and tool-bar button (and each entry of the grid's context menu) is triggered with the
// absence page in front, on a substitution row and in the permanent plan. Whatever opens is
// shown, checked for cut texts and for a frame wholly on the screen, and closed again
// (messages closed, dialogs cancelled); no command may crash, block the walk with a window of
// its own or leave a modal window open, and the day must be as it was loaded afterwards: a
// change is taken back with "Rückgängig".
// At the end "Beenden" saves, and the program opened again reads the same day.
//
// Commands are found in the bars, not listed here: a command that becomes enabled is walked
// from then on. The date picker on the tool bar is a field, not a command ("Datum ändern"
// moves into it). The network stays out: the HTML export and mail windows are cancelled
// before anything is sent, the context menu's "Mailversand" (which sends at once) is skipped,
// the walk's settings turn the upload of the export profile off (so "Erzeugen aller
// HTML-Exporte" writes its pages into the test's folder), "Drucker" prints into a PDF file
// there and the manual's address is recorded instead of opened.

#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "platform/files.h"
#include "platform/open_address.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "printing/qt_print.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substui/qt_day_grids.h"

#include "support/command_walk.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/window_faults.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>

using namespace korva;
using namespace subst_ui_tests;
using testing_support::CommandWalker;
using testing_support::WalkCommand;
using testing_support::WalkOutcome;
namespace fs = std::filesystem;

namespace {

const std::int32_t kWalkDay = Date(2026, 12, 14);

// Commands the loop leaves out, each with its reason.
const std::map<QString, const char*> kSkipped = {
    {QStringLiteral("Datei/Beenden"), "ends the program: the walk triggers it last, then reads the day back"},
    {QStringLiteral("Kontextmen\u00FC Vertretungen/Mailversand"),
     "mails the day's plan to the teacher at once, without a window to cancel"},
};

// Commands that change the day on purpose without an undo step (the journal takes back entry
// changes only, not their order, marks or free texts): the walk puts the day back itself.
const std::pair<const char*, const char*> kChangesWithoutUndo[] = {
    {"Bearbeiten/Sortieren/", "reorders the substitution rows"},
    {"Werkzeugleiste/Sortieren nach ", "the tool bar's sort buttons, the same"},
    {"Bearbeiten/Markieren", "marks the row for a joint choice of the substitute"},
    {"Kontextmen\u00FC Vertretungen/Markieren", "the same from the grid"},
    {"Bearbeiten/Nachtrag zur\u00FCcksetzen", "clears the addendum marks once the addenda are out"},
    {"Extras/- in Freitext \u00FCbertragen", "appends the changed last rooms to the free text"},
};

// Views whose cut headers and cells are known and reported only: their windows are mended in
// their own files. Every other table, tree and list must show its texts whole; none is known now.
const std::span<const testing_support::KnownCutView> kKnownCuts;

// Windows known to leave the screen, reported only: their placement is mended in their own
// files. Every other window opens wholly on the screen, frame included.
const std::span<const testing_support::KnownOffScreenWindow> kKnownOffScreen;

// The window's frame lies on the available area of its screen (dremola2 has no strip that
// windows open below).
void ExpectOnScreen(const QWidget& window)
{
    EXPECT_EQ(testing_support::JoinedFaults(testing_support::WithoutKnownOffScreen(
                  window, testing_support::ScreenFaults(window), kKnownOffScreen)),
              "")
        << window.metaObject()->className();
}

// Commands whose question the walk answers with "Ja" (all others are cancelled), so that the
// change happens and "Rückgängig" has to take it back.
const std::set<QString> kConfirmed = {
    QStringLiteral("Bearbeiten/L\u00F6schen"),
};

bool ChangesWithoutUndo(const QString& path)
{
    for (const auto& [prefix, reason] : kChangesWithoutUndo)
        if (path.startsWith(QString::fromUtf8(prefix)))
            return true;
    return false;
}

// Where a pass of the walk stands: a page of the main window, in the days or the permanent plan.
struct WalkPlace {
    int page;
    bool permanent;
    const char* name;
};
const WalkPlace kPlaces[] = {
    {MainPage::Absences, false, "Abwesenheiten"},
    {MainPage::Substitutions, false, "Vertretungen"},
    {MainPage::Absences, true, "Dauervertretungen"},
};

std::string Text(const QString& s) { return s.toStdString(); }

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "; ") + line;
    return out;
}

// The lines of a day file in sorted order: undo puts the entries back, though at the end of
// the absences or of the lessons (the journal keeps entries, not their places).
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class CommandWalk : public ::testing::Test {
protected:
    CommandWalk()
    {
        CopyExampleData(folder.path());
        // The export profile writes its pages locally and uploads nothing.
        tnewinifile settings(folder / "vertret0.ini");
        settings.WriteString("Export1", "MitFTP", "0");
        settings.WriteString("Export1", "TempPfad", (folder / "html").string());
        settings.WriteString("Export1", "Dateiname0", "vertretung.html");
        settings.WriteString("Export1", "Druckformat", (folder / "daten" / "vert_st.ft").string());
        fs::create_directories(folder / "html");
        // "Drucker" prints into a file of the test's folder, never to a printer of the machine.
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        ProgramPrinter().setOutputFileName(QString::fromStdString((folder / "drucker.pdf").string()));
        EXPECT_TRUE(settings.Save());
        m_opener = platform::setAddressOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    ~CommandWalk() override
    {
        platform::setAddressOpener(m_opener);
        ProgramPrinter().setOutputFileName({});
    }

    std::unique_ptr<TDremola2Haupt> open()
    {
        auto form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), kWalkDay, &clock));
        form->RunStartStep();
        form->show();
        QApplication::processEvents();
        return form;
    }

    static std::string dayText(TDremola2Haupt& form)
    {
        TTagesplan* day = form.session().openDay();
        return day ? BuildDayFileText(form.session().context(), *day) : std::string("(kein Tag offen)");
    }

    // Back where the pass stands, with the page committed as any command does.
    static void backTo(TDremola2Haupt& form, const WalkPlace& place)
    {
        if (form.session().permanentView() != place.permanent)
            form.switchView(place.permanent);
        TTagesplan* day = form.session().openDay();
        if (day && !place.permanent && day->Datum != kWalkDay)
            form.goToDay(DayStep::Given, kWalkDay);
        if (form.pages()->currentIndex() != place.page) {
            form.pages()->setCurrentIndex(place.page);
            QApplication::processEvents();
        }
        form.commitPage(form.pages()->currentIndex());
        if (place.page == MainPage::Substitutions) {
            DayGrid& grid = *form.substitutionGrid();
            grid.setCurrentCell(0, std::max(0, grid.columnOfCode('l')));
        } else {
            form.absenceGrid()->setCurrentCell(0, 0);
        }
    }

    // Puts the open day back as it was before a command that has no undo step.
    static void restore(TDremola2Haupt& form, const TTagesplan& before)
    {
        TTagesplan& day = *form.session().openDay();
        const auto uses = day.Nutzung;
        const auto references = day.Referenzen;
        day = before;
        day.Nutzung = uses;
        day.Referenzen = references;
        form.absenceGrid()->rebuild();
        form.substitutionGrid()->rebuild();
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> opened;

private:
    platform::AddressOpener m_opener;
};

} // namespace

TEST_F(CommandWalk, EveryCommandOfTheMainWindowLeavesTheDayIntact)
{
    auto form = open();
    ASSERT_NE(form->session().openDay(), nullptr);
    ASSERT_EQ(form->session().openDay()->Datum, kWalkDay);
    ASSERT_GT(form->session().openDay()->EintragZahl, 10u) << "the example Monday has absences and lessons to cover";
    // The first lesson to cover gets its best candidate as substitute, saved with the day: the
    // walk goes over a day with substitutions, not only with lessons still open.
    backTo(*form, kPlaces[1]);
    ASSERT_GT(form->substitutionGrid()->entryOfRow(0), 0u);
    dialogs.answerModal("Tvertleh", [](void* window) {
        auto& choice = *static_cast<Tvertleh*>(window);
        choice.selectRow(1);
        choice.okbuttClick();
        return choice.result();
    });
    form->chooseTeacherAction()->trigger();
    int substitutes = 0;
    for (std::size_t e = 1; e <= form->session().openDay()->EintragZahl; ++e)
        substitutes += form->session().openDay()->entry(e).Vertreter > 0 ? 1 : 0;
    ASSERT_EQ(substitutes, 1);
    form->saveAllAction()->trigger();
    backTo(*form, kPlaces[0]);
    const std::string loaded = dayText(*form);

    std::vector<QWidget*> bars{form->fullMenu()};
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        bars.push_back(bar);

    ExpectOnScreen(*form);
    CommandWalker walker(dialogs);
    // Each of the program's own dialogs shows its texts whole (Qt's printer dialog is Qt's);
    // every window that opens lies on the screen.
    walker.inspect = [](QWidget& window) {
        ExpectOnScreen(window);
        if (QString::fromLatin1(window.metaObject()->className()).startsWith(QStringLiteral("korva::"))) {
            EXPECT_EQ(testing_support::JoinedFaults(testing_support::TextControlFaults(window)), "")
                << window.metaObject()->className();
            EXPECT_EQ(testing_support::JoinedFaults(testing_support::WithoutKnownCuts(
                          window, testing_support::ItemViewFaults(window), kKnownCuts)),
                      "")
                << window.metaObject()->className();
        }
    };
    walker.inspectLeftOpen = [](QWidget& window) { ExpectOnScreen(window); };
    QString current;
    walker.answer = [&current](const platform::Message& message) {
        const auto& buttons = message.buttons;
        if (kConfirmed.count(current) && std::find(buttons.begin(), buttons.end(), platform::Button::Yes) != buttons.end())
            return platform::Button::Yes;
        return platform::closeAnswer(buttons);
    };
    std::set<QString> walked;
    std::set<QString> disabled;
    std::set<std::string> windows;
    for (const WalkPlace& place : kPlaces) {
        backTo(*form, place);
        const std::string expected = dayText(*form);
        const auto walk = [&](const WalkCommand& command) {
            SCOPED_TRACE(Text(command.path) + " (" + place.name + ")");
            walked.insert(command.path);
            current = command.path;
            const TTagesplan before = *form->session().openDay();
            const WalkOutcome outcome = walker.run(command);
            EXPECT_FALSE(outcome.modalLeft) << Joined(outcome.windows);
            EXPECT_TRUE(outcome.strays.empty()) << "past the dialog service: " << Joined(outcome.strays);
            // A window opened and closed at once with Esc changed nothing: it asks nothing.
            EXPECT_TRUE(outcome.closingMessages.empty())
                << Joined(outcome.modals) << " asks on Esc: " << Joined(outcome.closingMessages);
            windows.insert(outcome.modals.begin(), outcome.modals.end());
            windows.insert(outcome.windows.begin(), outcome.windows.end());
            ASSERT_FALSE(form->session().isShutDown());
            ASSERT_NE(form->session().openDay(), nullptr);
            backTo(*form, place);
            if (ChangesWithoutUndo(command.path)) {
                restore(*form, before);
                backTo(*form, place);
            }
            // A change is one undo step (or several): "Rückgängig" takes it back.
            current.clear();
            std::string now = dayText(*form);
            int undos = 0;
            for (; SortedLines(now) != SortedLines(expected) && form->undoAction()->isEnabled() && undos < 20; ++undos) {
                walked.insert(QStringLiteral("Bearbeiten/R\u00FCckg\u00E4ngig"));
                form->undoAction()->trigger();
                backTo(*form, place);
                now = dayText(*form);
            }
            if (undos > 0) {
                EXPECT_EQ(SortedLines(now), SortedLines(expected)) << "messages: " << Joined(outcome.messages);
            } else {
                EXPECT_EQ(now, expected) << "messages: " << Joined(outcome.messages);
            }
            // The rest of the walk goes on from the day as loaded, rows in their places.
            if (now != expected) {
                restore(*form, before);
                backTo(*form, place);
            }
            std::printf("%-18s %-55s %s | %s | %s\n", place.name, Text(command.path).c_str(),
                        Joined(outcome.modals).c_str(), Joined(outcome.messages).c_str(),
                        Joined(outcome.windows).c_str());
        };
        // Collected anew in each place: some commands are enabled in one of them only.
        for (const WalkCommand& command : testing_support::CollectCommands(bars)) {
            if (kSkipped.count(command.path))
                continue;
            backTo(*form, place);
            if (!command.action->isEnabled() || !command.action->isVisible()) {
                disabled.insert(command.path);
                continue;
            }
            walk(command);
        }
        // The context menu of the grid in front, built anew for the current cell each time it
        // opens (which deletes the entries of the last one).
        for (std::size_t item = 0;; ++item) {
            backTo(*form, place);
            QMenu* popup = place.page == MainPage::Substitutions ? form->substitutionPopup() : form->absencePopup();
            const std::vector<WalkCommand> items =
                popup ? testing_support::CollectCommands({popup}) : std::vector<WalkCommand>{};
            if (item >= items.size())
                break;
            WalkCommand command = items[item];
            command.path = QString::fromUtf8(place.page == MainPage::Substitutions ? "Kontextmen\u00FC Vertretungen/"
                                                                                   : "Kontextmen\u00FC Abwesenheiten/") +
                           command.path;
            if (kSkipped.count(command.path) || !command.action->isEnabled())
                continue;
            walk(command);
        }
    }
    for (const QString& path : disabled)
        if (!walked.count(path))
            std::printf("nicht freigegeben: %s\n", Text(path).c_str());
    std::printf("%zu Befehle, %zu Fenster\n", walked.size(), windows.size());
    EXPECT_GE(walked.size(), 60u);
    EXPECT_GE(windows.size(), 25u);
    // Nothing left the machine: the manual opens from the program's folder, the export wrote
    // its pages into the test's folder.
    for (const std::string& address : opened)
        EXPECT_EQ(address.rfind("file://", 0), 0u) << address;
    EXPECT_FALSE(fs::is_empty(folder / "html"));
    EXPECT_TRUE(fs::exists(folder / "drucker.pdf"));

    // "Beenden" saves everything; the program opened again reads back the day it loaded.
    backTo(*form, kPlaces[0]);
    EXPECT_EQ(dayText(*form), loaded);
    QAction* quit = nullptr;
    for (const WalkCommand& command : testing_support::CollectCommands({form->fullMenu()}))
        if (command.path == QStringLiteral("Datei/Beenden"))
            quit = command.action;
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->session().isShutDown());
    form.reset();
    auto again = open();
    ASSERT_NE(again->session().openDay(), nullptr);
    backTo(*again, kPlaces[0]);
    EXPECT_EQ(dayText(*again), loaded);
    again->close();
}

// The day's grids show their headers and cells whole, in the main window's own size and
// maximised, on the pages a planner works on; the window lies on the screen in both.
TEST_F(CommandWalk, TheDayGridsShowTheirTextsWhole)
{
    auto form = open();
    ASSERT_NE(form->session().openDay(), nullptr);
    const int pages[] = {MainPage::Absences, MainPage::Substitutions, MainPage::ExtraWork};
    for (const bool maximised : {false, true}) {
        if (maximised)
            form->showMaximized();
        QApplication::processEvents();
        ExpectOnScreen(*form);
        for (const int page : pages) {
            SCOPED_TRACE(std::string(maximised ? "maximiert" : "Fenstergr\u00F6\u00DFe") + ", Seite " + std::to_string(page));
            form->pages()->setCurrentIndex(page);
            QApplication::processEvents();
            EXPECT_EQ(testing_support::JoinedFaults(
                          testing_support::WithoutKnownCuts(*form, testing_support::ItemViewFaults(*form), kKnownCuts)),
                      "");
        }
    }
    form->close();
}
