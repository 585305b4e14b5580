// The chain, swap, diagnosis and changed-room windows opened from the main window on the
// example day, and the day's substitution plan printed into a PDF.

#include "substdialogs/qt_coupling_panel.h"
#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/qt_changed_rooms_window.h"
#include "substdialogs/qt_substitute_teacher_choice.h"

#include "../substui/session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_selection_grid.h"
#include "planviews/qt_week_plan_grid.h"
#include "plandata/tdaten2.h"
#include "substdialogs/diagnosis_logic.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/slot_status.h"
#include "substui/day_grids_model.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_substitution_main_window.h"
#include "substui/exam_planner_model.h"
#include "plandata/auswahlmenge.h"

#include "printing/qt_print.h"
#include "substui/qt_day_print.h"
#include "plandata/dialog_folders.h"
#include "support/scripted_dialogs.h"
#include "support/window_faults.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <utility>
#include <cstdio>
#include <cstdlib>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// Runs the main window on a copy of the example data and works its commands as a planner would.
// Modal windows are answered by callbacks registered under the window's name before the command
// starts, because they run inside the command. Cases commonly look for a suitable entry or lesson
// with the logic classes first, then start the command, act on the window in the callback, and
// compare the day's entries before and after, often with one undo. The printing cases go through
// the program's shared printer, and PdfText reads a finished PDF back as text.
std::string PdfText(const std::filesystem::path& pdf)
{
    // The closing "-" sends the text to standard output, where the pipe reads it. UTF-8 is asked
    // for because the caller searches for umlauts as UTF-8 bytes, and -layout keeps the
    // arrangement of the page.
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        // A read may bring less than the buffer holds, so n bytes are appended and not the whole
        // buffer; 0 ends the loop. If the pipe cannot be opened, the result stays empty.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

// The main window on Monday 14.12.26 of the example school, when Bau and Web are away all day.
class DayAnalysisWindows : public ::testing::Test {
protected:
    DayAnalysisWindows()
    {
        // The copy must be there before the window is built on the folder. As the folder belongs
        // to one case, changes to the day do not reach the next one.
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
        form->RunStartStep();
        form->show();
        form->pages()->setCurrentIndex(MainPage::Substitutions);
        QApplication::processEvents();
    }
    ~DayAnalysisWindows() override { form->close(); }
    TTagesplan& day() { return *form->session().openDay(); }
    SubstContext& ctx() { return form->session().context(); }
    std::vector<TVertretungseintrag> entries()
    {
        // Tidying first brings the entries into their settled order, so that two copies taken at
        // different times can be compared with ==. It can renumber entries, so numbers found
        // before this call may no longer fit.
        TidyDay(ctx(), day());
        // Element 0 is not an entry. With EintragZahl 3 the copy holds elements 1, 2 and 3, and
        // whatever lies behind the count is left out.
        return {day().Eintraege.begin() + 1, day().Eintraege.begin() + 1 + day().EintragZahl};
    }
    // A class and period of the day for which the swap window finds a swap; empty when none.
    std::pair<std::string, std::string> swappableLesson()
    {
        const tdaten2& plan = *day().Plan;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            // The plan's slots cover more than one weekday, and a swap is looked for on the open
            // day only.
            if (plan.SlotTag[s] != day().Wochentag)
                continue;
            for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
                // A probe made with entry 0 is a new swap. It is filled in as the window would do
                // it and is closed with false after each try, so that it ends without a swap being
                // carried out.
                LessonSwap probe(ctx(), day(), 0);
                probe.setClassIndex(k);
                probe.setSlot(s);
                // validate() must give 0 before the search starts, and the search must run before
                // count() is asked; && and the comma keep that order.
                const bool found = probe.validate() == 0 &&
                                   (probe.search(ReadChainParameters(form->session().settingsFile(), kSwapSection)),
                                    probe.count() > 0);
                // The texts are taken while the probe is still open, because it is closed before
                // the result is used.
                std::pair<std::string, std::string> lesson{probe.classText(), probe.periodText()};
                probe.close(false);
                if (found)
                    return lesson;
            }
        }
        return {};
    }
    // Records the first swap the window offers for the lesson, through "Stunden&tausch".
    void recordSwap(const std::pair<std::string, std::string>& lesson)
    {
        testing_support::ScriptedDialogs dialogs;
        // The callback receives the window as void*, so the cast has to match the class whose name
        // is registered here.
        dialogs.answerModal("TStdTausch", [&](void* w) {
            auto* window = static_cast<TStdTausch*>(w);
            window->classEdit()->setText(platform::toQString(lesson.first));
            window->periodEdit()->setText(platform::toQString(lesson.second));
            // The second page stays disabled until the class and period have been taken, so
            // takeInput() comes before the change of page. That change starts the search which
            // fills the list.
            window->takeInput();
            window->pages()->setCurrentIndex(1);
            window->chainList()->setCurrentRow(0);
            window->executeClick();
            return window->result();
        });
        // The first swap of the day puts in a teacher who teaches nothing before it.
        dialogs.answer(platform::Button::Ok, "hat vor der Vertretung keinen Unterricht.");
        form->Stundentausch1Click();
    }
    // Gives the entry numbers of swaps made for the day itself. The mask looks at two flags at
    // once: Swap alone equals Swap and counts, while Swap together with FromPermanentPlan does not
    // equal it and is left out.
    std::vector<std::size_t> swapRows()
    {
        std::vector<std::size_t> rows;
        for (std::size_t i = 1; i <= day().EintragZahl; ++i)
            if ((day().Eintraege[i].Flags & (EntryFlag::Swap | EntryFlag::FromPermanentPlan)) == EntryFlag::Swap)
                rows.push_back(i);
        return rows;
    }
    // The grid is rebuilt first, because tidying may have renumbered the entries since it was last
    // filled and rowOfEntry() has to answer for the present numbers.
    void selectEntry(std::size_t entry)
    {
        form->substitutionGrid()->rebuild();
        form->substitutionGrid()->setCurrentCell(form->substitutionGrid()->rowOfEntry(entry), 0);
    }

    // Folder and clock are declared before the window, so they are destroyed after it; the window
    // works with both until its end.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
};

} // namespace

TEST_F(DayAnalysisWindows, TheCommandsThatWorkAreEnabledTheOthersVisiblyNot)
{
    for (QAction* a : {form->diagnosisAction(), form->chainsAction(), form->swapAction(), form->lastRoomsAction(),
                       form->lastRoomsToFreeTextAction(), form->onlyAdditionsAction(),
                       form->highlightAdditionsAction()})
        EXPECT_TRUE(a->isEnabled()) << platform::fromQString(a->text());
    const struct {
        const char* text;
        bool enabled;
    } printing[] = {{"Druckformatassistent", true}, {"HTML-Export / FTP-Transfer", true},
                    {"&Druckmenü-Anpassung", true}, {"Drucker &einrichten", true}, {"Druckformatdetails", true}};
    for (const auto& item : printing) {
        // Without this flag an entry whose text has changed would match nothing, and the check
        // would pass without having compared anything.
        bool found = false;
        for (QAction* a : form->printMenu()->actions())
            if (a->text() == QString::fromUtf8(item.text)) {
                found = true;
                EXPECT_EQ(a->isEnabled(), item.enabled) << item.text;
            }
        EXPECT_TRUE(found) << item.text;
    }
    // The three output submenus list the print menu's entries when they open.
    int outputs = 0;
    for (QAction* a : form->printMenu()->actions())
        if (QMenu* sub = a->menu()) {
            // Emitting the signal stands for opening the submenu: the entries are listed on it,
            // and no menu has to appear on the screen.
            emit sub->aboutToShow();
            EXPECT_GE(sub->actions().size(), 3) << platform::fromQString(a->text());
            ++outputs;
        }
    // Counted because the loop passes silently over a submenu that is missing.
    EXPECT_EQ(outputs, 3);
}

TEST_F(DayAnalysisWindows, ARelocationChainIsCarriedOutFromTheWindowAndUndone)
{
    // The first lesson of the day for which the window finds a chain (on the tidied day, whose
    // entries keep their numbers from here on).
    const auto before = entries();
    std::size_t entry = 0;
    for (std::size_t i = 1; i <= day().EintragZahl && !entry; ++i) {
        // The search runs with the parameters stored for the window, so a chain found here is also
        // found by the window when it opens.
        RelocationChainSearch search(ctx(), day(), i);
        ChainParameters p = ReadChainParameters(form->session().settingsFile(), kChainSection);
        if (search.valid() && (search.search(p), search.count() > 0))
            entry = i;
    }
    ASSERT_NE(entry, 0u) << "the example day offers a chain";
    // The command works on the grid's current row, so the entry has to be highlighted before it
    // starts.
    selectEntry(entry);
    testing_support::ScriptedDialogs dialogs;
    // The expectations in the callback count only if it has run; the flag is checked after the
    // command for that reason.
    bool shown = false;
    dialogs.answerModal("Tkettenfenster", [&](void* w) {
        auto* window = static_cast<Tkettenfenster*>(w);
        shown = true;
        EXPECT_EQ(window->pages()->currentIndex(), 1) << "the chains page is shown at once";
        EXPECT_EQ(window->entry(), entry);
        EXPECT_GT(window->chainList()->count(), 0);
        EXPECT_TRUE(window->executeButton()->isEnabled());
        EXPECT_GT(window->stepList()->count(), 0);
        // Back to the parameters and again to the chains searches anew.
        window->pages()->setCurrentIndex(0);
        // Carrying out belongs to the chains page: on the parameters page the button has to be
        // off, since the chains may no longer fit what is being edited.
        EXPECT_FALSE(window->executeButton()->isEnabled());
        window->lengthEdit()->setValue(2);
        // Changing to the chains page is what takes the new length into the parameters, which the
        // next check reads.
        window->pages()->setCurrentIndex(1);
        EXPECT_EQ(window->parameters().maxLength, 2);
        window->chainList()->setCurrentRow(0);
        window->executeClick();
        return window->result();
    });
    // Koc brings his lesson into period 1, before which he teaches nothing: he may need telling.
    dialogs.answer(platform::Button::Ok, "Koch\r\nhat vor der Vertretung keinen Unterricht.");
    form->Verlegungsketten1Click();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(entries() == before);
    // A chain changes several entries, yet a single undo has to bring back the whole day.
    form->undoAction()->trigger();
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysisWindows, ALessonSwapIsTypedSearchedAndRecorded)
{
    // A class and period with a swap, found through the logic first.
    std::string klasse, period;
    const tdaten2& plan = *day().Plan;
    // Both loop conditions test klasse, so the first hit ends the inner and the outer loop
    // together.
    for (std::size_t s = 1; s <= plan.SlotZahl && klasse.empty(); ++s) {
        if (plan.SlotTag[s] != day().Wochentag)
            continue;
        for (std::size_t k = 1; k <= plan.KlassenZahl && klasse.empty(); ++k) {
            LessonSwap probe(ctx(), day(), 0);
            probe.setClassIndex(k);
            probe.setSlot(s);
            if (probe.validate() == 0 && (probe.search(ReadChainParameters(form->session().settingsFile(), kSwapSection)),
                                          probe.count() > 0)) {
                klasse = probe.classText();
                period = probe.periodText();
            }
            // Closed on a hit as well, so that no probe is open when the window starts its own
            // swap.
            probe.close(false);
        }
    }
    ASSERT_FALSE(klasse.empty()) << "the example day offers a swap";
    // Copied after the probing, so that the comparisons below measure the window's work alone.
    const auto before = entries();
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TStdTausch", [&](void* w) {
        auto* window = static_cast<TStdTausch*>(w);
        EXPECT_FALSE(window->pages()->isTabEnabled(1)) << "nothing typed yet";
        EXPECT_EQ(window->validationLabel()->text(), QString::fromUtf8("Eingaben noch unvollständig"));
        window->classEdit()->setText(platform::toQString(klasse));
        window->periodEdit()->setText(platform::toQString(period));
        // Typing alone does not enable the second page; the input has to be taken first.
        window->takeInput();
        EXPECT_TRUE(window->pages()->isTabEnabled(1));
        window->pages()->setCurrentIndex(1);
        EXPECT_GT(window->chainList()->count(), 0);
        window->chainList()->setCurrentRow(0);
        window->executeClick();
        return window->result();
    });
    dialogs.answer(platform::Button::Ok, "hat vor der Vertretung keinen Unterricht.");
    form->Stundentausch1Click();
    bool swap = false;
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        swap = swap || day().Eintraege[i].has(EntryFlag::Swap);
    EXPECT_TRUE(swap);
    form->undoAction()->trigger();
    EXPECT_TRUE(entries() == before);

    // Closing without a swap leaves no row behind.
    dialogs.answerModal("TStdTausch", [](void*) { return int(QDialog::Rejected); });
    form->Stundentausch1Click();
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysisWindows, TheDiagnosisWindowListsAndRemediesTheDaysProblems)
{
    testing_support::ScriptedDialogs dialogs;
    // Filled in by the callback and checked once more after the command: it stays 0 if the window
    // never opened.
    int rows = 0;
    dialogs.answerModal("TDiagnose", [&](void* w) {
        auto* window = static_cast<TDiagnose*>(w);
        rows = window->grid()->rowCount();
        EXPECT_GT(rows, 0);
        EXPECT_FALSE(window->noDefectLabel()->isVisibleTo(window));
        EXPECT_EQ(window->grid()->horizontalHeaderItem(4)->text(), QStringLiteral("Mangel"));
        // Column 4 names the defect and column 5 the remedy proposed. A first row with another
        // defect is accepted too, provided that it has a proposal.
        EXPECT_TRUE(window->grid()->item(0, 4)->text().contains(QStringLiteral("keine Vertretungslehrkraft")) ||
                    !window->grid()->item(0, 5)->text().isEmpty());
        window->grid()->selectAll();
        window->applyClick();
        // A message is expected only if remedying has collected warnings, so the answer is
        // registered on that condition.
        if (!window->warningsText().empty())
            dialogs.answer(platform::Button::Ok, "");
        EXPECT_LT(window->grid()->rowCount(), rows) << "remedied rows disappear";
        window->sortButton(1)->click();
        EXPECT_EQ(window->diagnosis().sortMode(), 1);
        return int(QDialog::Accepted);
    });
    form->Diagnose1Click();
    EXPECT_GT(rows, 0);
}

// The ethics group 6abcd of Friday's first period loses the Aula. Its best free room by the
// candidates' order is Ku1 (32 seats; the unit names it as its room here), too small for the
// group's 92 pupils: the diagnosis never proposes a room it would then call too small, says once
// that no free room is large enough, and "Übernehmen" leaves the row as it is.
TEST_F(DayAnalysisWindows, TheDiagnosisProposesNoRoomItWouldCallTooSmallAndSaysWhy)
{
    // Four steps lead from Monday the 14th to Friday the 18th; the title confirms the arrival
    // before anything is changed.
    for (int step = 0; step < 4; ++step)
        form->nextDayAction()->trigger();
    ASSERT_TRUE(form->windowTitle().startsWith(QString::fromUtf8("Vertretungsplan für Fr 18.12.26")));
    // The references are taken after the change of day, since day() gives whichever day is open at
    // the time of the call.
    SubstContext& c = ctx();
    TTagesplan& d = day();
    tdaten2& plan = *c.Stundenplaene[d.PlanIndex].Plan;
    // The last absence row is the blank one; the Aula is entered there, and taking over the
    // absences then makes the entries for the lessons affected.
    CommitAbsenceCell(c, d, AbsenceRows(c, d).back(), 'U', "Aula");
    TakeOverAbsences(c, d);
    form->pages()->setCurrentIndex(MainPage::Absences);
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    const std::uint16_t aula = FindEntityByShortName(plan, EntityKind::Rooms, "Aula");
    const std::uint16_t ku1 = FindEntityByShortName(plan, EntityKind::Rooms, "Ku1");
    std::size_t ethics = 0;
    for (std::size_t i = 1; i <= d.EintragZahl && !ethics; ++i)
        if (!d.Eintraege[i].isAbsence() && d.Eintraege[i].Raum == aula && d.Eintraege[i].Slot == plan.slotAt(d.Wochentag, 1))
            ethics = i;
    ASSERT_NE(ethics, 0u);
    const std::size_t unit = FindEntryLessonUnit(c, d, ethics);
    ASSERT_NE(unit, 0u);
    // Arranges the case by hand: as the unit's own room, Ku1 moves to the front of the candidates.
    // The assertions below confirm this, because with another room in front the case would prove
    // nothing.
    plan.unit(unit)->Raum = ku1;
    {
        std::vector<RoomCandidate> rooms;
        std::size_t total = 0, free = 0;
        CollectRoomCandidates(c, d, ethics, unit, total, free, rooms);
        ASSERT_FALSE(rooms.empty());
        ASSERT_EQ(rooms.front().room, ku1) << "the case: Ku1 comes first";
        ASSERT_EQ(plan.room(ku1)->Platzzahl, 32);
    }

    testing_support::ScriptedDialogs dialogs;
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Ok; }, {});
    dialogs.answerModal("TDiagnose", [&](void* w) {
        auto* window = static_cast<TDiagnose*>(w);
        // The row is looked up again before each click, because applying may rebuild the list and
        // move the row. The result is -1 if the group is no longer listed.
        auto rowOfGroup = [&] {
            for (int r = 0; r < window->grid()->rowCount(); ++r)
                if (window->grid()->item(r, 1)->text() == QStringLiteral("6abcd") &&
                    window->grid()->item(r, 3)->text().startsWith(QStringLiteral("Aula")))
                    return r;
            return -1;
        };
        // Three rounds, so that a room slipping in only at a repeated click is noticed as well.
        for (int click = 0; click < 3; ++click) {
            SCOPED_TRACE(click);
            const int r = rowOfGroup();
            if (r < 0) {
                // ASSERT macros leave by a plain return, which a callback returning int cannot
                // contain; the failure is therefore recorded and the loop left by hand.
                ADD_FAILURE() << "the group's row is gone";
                break;
            }
            EXPECT_EQ(window->grid()->item(r, 4)->text(), QStringLiteral("kein Vertretungsraum "));
            EXPECT_EQ(window->grid()->item(r, 5)->text(), QString::fromUtf8("kein freier Raum mit genug Plätzen"));
            window->grid()->clearSelection();
            window->grid()->selectRow(r);
            window->applyClick();
            // 0 means that no substitute room has been entered.
            EXPECT_EQ(d.Eintraege[ethics].Vertretungsraum, 0) << "no room was given that the group does not fit";
        }
        return int(QDialog::Accepted);
    });
    form->Diagnose1Click();
}

// A day without defects shows "Kein Mangel gefunden" where the list would be; the buttons keep
// the width they have beside a list instead of stretching across the window.
TEST_F(DayAnalysisWindows, AnEmptyDiagnosisKeepsItsButtonsAtTheirWidth)
{
    std::map<QString, int> besideList;
    {
        // This window only serves to measure. Its block closes before the day is emptied, and the
        // widths outlive it under the buttons' texts.
        TDiagnose listing(form.get(), ctx(), day(), nullptr);
        listing.show();
        QApplication::processEvents();
        ASSERT_GT(listing.grid()->rowCount(), 0);
        for (QPushButton* b : listing.findChildren<QPushButton*>())
            besideList[b->text()] = b->width();
    }
    // The count alone decides how many entries the day has, so setting it to 0 leaves a day
    // without entries and thus without defects.
    day().EintragZahl = 0;
    TDiagnose empty(form.get(), ctx(), day(), nullptr);
    empty.show();
    QApplication::processEvents();
    ASSERT_TRUE(empty.noDefectLabel()->isVisible());
    EXPECT_EQ(empty.noDefectLabel()->text(), QStringLiteral("Kein Mangel gefunden"));
    const QList<QPushButton*> buttons = empty.findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QPushButton* b : buttons) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_TRUE(b->isVisible());
        // operator[] gives 0 for a text that was not measured, so a button that exists only in the
        // empty window fails here instead of being passed over.
        EXPECT_EQ(b->width(), besideList[b->text()]);
        // A bound of its own against stretching, which holds even if the buttons beside the list
        // were too wide themselves.
        EXPECT_LT(b->width(), empty.width() / 3);
    }
    EXPECT_EQ(testing_support::JoinedFaults(testing_support::TextControlFaults(empty)), "");
}

// "Übernehmen" shows the day as it now is at once: a second click with nothing selected
// changes nothing, neither the rows nor their proposals (equal candidates are drawn alike).
TEST_F(DayAnalysisWindows, AfterTakingOverTheListIsFinalAtOnce)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Ok; }, {});
    dialogs.answerModal("TDiagnose", [&](void* w) {
        auto* window = static_cast<TDiagnose*>(w);
        // Puts all cells into one string, with "|" after each cell and a line break after each
        // row, so that a single comparison covers both the rows and their proposals.
        const auto shown = [&] {
            std::string rows;
            for (int r = 0; r < window->grid()->rowCount(); ++r) {
                for (int c = 0; c < window->grid()->columnCount(); ++c)
                    rows += window->grid()->item(r, c)->text().toStdString() + "|";
                rows += "\n";
            }
            return rows;
        };
        const std::string before = shown();
        for (int row : {0, 1}) {
            window->grid()->clearSelection();
            window->grid()->selectRow(row);
            window->applyClick();
            const std::string first = shown();
            // The comparison is with the list as it was at opening, in the second round too, since
            // before is not renewed.
            EXPECT_NE(first, before);
            for (int again = 0; again < 3; ++again) {
                window->grid()->clearSelection();
                window->applyClick();
                // The first click took the row over, so again = 0 is the second click; hence the +
                // 2 in the message.
                EXPECT_EQ(shown(), first) << "click " << again + 2 << " after row " << row;
            }
        }
        return int(QDialog::Accepted);
    });
    form->Diagnose1Click();
}

TEST_F(DayAnalysisWindows, TheDiagnosisProposesAndFillsAnOpenExamSupervision)
{
    {
        // Sets up an exam on the open day with one room and one position, without naming a
        // supervisor. The saved position is therefore open, and the diagnosis has to list it.
        ExamPlannerModel planner(ctx(), day().Plan, [](std::size_t) { return std::size_t{0}; });
        std::vector<std::string> messages, refusals;
        planner.SetFrom(day().Datum, messages);
        planner.SetTo(day().Datum, messages);
        planner.ChooseExamDays({day().Datum}, refusals, messages);
        planner.SelectDay(1);
        planner.SetPeriods(1 << 3, 0, 0, messages);
        planner.SetPositionsPerRoom(1);
        TAuswahlMenge rooms;
        IncludeSetMember(1, rooms);
        planner.SetExamRooms(rooms, messages);
        std::string error;
        ASSERT_TRUE(planner.Save(error)) << error;
    }
    form->resize(1280, 800);
    testing_support::ScriptedDialogs dialogs;
    QString proposal;
    dialogs.answerModal("TDiagnose", [&](void* w) {
        auto* window = static_cast<TDiagnose*>(w);
        QTableWidget* grid = window->grid();
        int row = -1;
        // Stops at the first match. If there is none, row stays -1 and the callback leaves by
        // Rejected, before any cell is read.
        for (int r = 0; r < grid->rowCount() && row < 0; ++r)
            if (grid->item(r, 1)->text() == QStringLiteral("Pr\u00FCfungsaufs."))
                row = r;
        EXPECT_GE(row, 0) << "the open position is listed";
        if (row < 0)
            return int(QDialog::Rejected);
        EXPECT_TRUE(grid->item(row, 4)->text().contains(QStringLiteral("keine Pr\u00FCfungsaufsicht")));
        // The proposal's first word is the teacher's short name: a text such as "Abc (frei)" gives
        // "Abc". It is read before applying, because the row is gone afterwards.
        proposal = grid->item(row, 5)->text().section(QLatin1Char(' '), 0, 0);
        EXPECT_FALSE(proposal.isEmpty()) << "a supervisor is proposed";
        // The picture is made only when the variable names a folder; a normal run skips this
        // block.
        if (const char* shots = std::getenv("KORVA_SCREENSHOT_DIR")) {
            window->resize(900, 520);
            QImage image(1280, 800, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.drawPixmap(0, 0, form->grab());
            // Draws the window centred over the main window: at 900 x 520 its corner lies at (1280
            // - 900) / 2 = 190 and (800 - 520) / 2 = 140.
            painter.drawPixmap((1280 - window->width()) / 2, (800 - window->height()) / 2, window->grab());
            painter.end();
            image.save(QString::fromLocal8Bit(shots) + QStringLiteral("/h102b_diagnosis_exam_row_1280x800.png"));
        }
        grid->clearSelection();
        grid->selectRow(row);
        window->applyClick();
        if (!window->warningsText().empty())
            dialogs.answer(platform::Button::Ok, "");
        // rowCount() is asked anew, since the list has been rebuilt without the remedied row.
        for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_NE(grid->item(r, 1)->text(), QStringLiteral("Pr\u00FCfungsaufs.")) << "the position is filled";
        return int(QDialog::Accepted);
    });
    form->Diagnose1Click();
    ASSERT_FALSE(proposal.isEmpty());
    std::size_t supervisor = 0;
    // The loop does not stop at a match, so the last exam entry that is not an absence decides;
    // with the single position arranged above, that is the one just filled.
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        if (day().Eintraege[i].has(EntryFlag::Exam) && !day().Eintraege[i].isAbsence())
            supervisor = day().Eintraege[i].Vertreter;
    // The entry stores the teacher's number, so the number is turned into a short name to compare
    // it with the text of the list.
    EXPECT_EQ(platform::toQString(GetEntityShortName(*day().Plan, EntityKind::Teachers, supervisor)), proposal);
}

TEST_F(DayAnalysisWindows, ChangedLastRoomsWindowAndFreeTextCommand)
{
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::string> printed;
    dialogs.answerModal("Tletzterir", [&](void* w) {
        auto* window = static_cast<Tletzterir*>(w);
        // The label has to be visible exactly when there is no changed room, so both sides are
        // compared instead of expecting one state.
        EXPECT_EQ(window->noChangeLabel()->isVisibleTo(window), window->rooms().count() == 0);
        EXPECT_EQ(window->grid()->rowCount(), static_cast<int>(window->rooms().count()));
        // The lines go into a vector here instead of to a printer, so the test can read the report
        // itself.
        window->setPrinter([&](const std::vector<std::string>& lines) { printed = lines; });
        window->printButton()->click();
        return int(QDialog::Accepted);
    });
    form->letzraum1Click();
    ASSERT_GE(printed.size(), 2u);
    // The day's texts hold one byte per character, so the umlaut is the single byte E4 here,
    // unlike the UTF-8 literals used for Qt texts.
    EXPECT_EQ(printed[1], "Folgende R\xE4ume haben in der letzten Vormittagsstunde eine andere Belegung:");
    // Triggered twice on purpose: the second report has to replace the first in the free text and
    // not be added to it, which the count of 1 checks.
    form->lastRoomsToFreeTextAction()->trigger();
    form->lastRoomsToFreeTextAction()->trigger();
    ASSERT_TRUE(day().Freitext.has_value());
    int reports = 0;
    // rfind() with start 0 can match only at the beginning of the line, so this counts the lines
    // that begin with the report's heading.
    for (const std::string& line : *day().Freitext)
        reports += line.rfind("Folgende R\xE4ume", 0) == 0;
    EXPECT_EQ(reports, 1);
}

// A data folder without the layout of a print menu entry uses the standard one beside the
// program.
TEST_F(DayAnalysisWindows, ALayoutMissingInTheDataFolderIsTakenFromBesideTheProgram)
{
    testing_support::TempDir program;
    const std::filesystem::path inData = ctx().Optionen.vtpfad / "vert_st.ft";
    ASSERT_TRUE(std::filesystem::exists(inData));
    // Moving the file rather than copying it creates both conditions at once: missing in the data
    // folder, present beside the program.
    std::filesystem::rename(inData, program / "vert_st.ft");
    ctx().Programmordner = program.path();
    EXPECT_EQ(DayLayoutFile(form->session(), "vert_st.ft"), program / "vert_st.ft");
    const auto html = folder.path() / "plan.html";
    testing_support::ScriptedDialogs dialogs;
    // The callback only sets the file name and returns Accepted; the dialog itself is never run.
    dialogs.answerModal("DruckinDateiDialog", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(html.string()));
        return int(QDialog::Accepted);
    });
    form->PrintByLayout(3, "vert_st.ft");
    // front() is reached only when the expectation fails, and then there is at least one message;
    // the streamed part is not evaluated otherwise.
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front().text;
    EXPECT_TRUE(std::filesystem::exists(html));
    // Its own layout of the name goes first.
    std::filesystem::copy_file(program / "vert_st.ft", inData);
    EXPECT_EQ(DayLayoutFile(form->session(), "vert_st.ft"), inData);
}

// A layout in neither folder is named with the data folder at once, without offering to try
// again.
TEST_F(DayAnalysisWindows, ALayoutInNeitherFolderIsNamedWithTheDataFolder)
{
    testing_support::TempDir program;
    // An empty folder takes the place of the program's, so that a layout lying beside the real
    // program cannot be found.
    ctx().Programmordner = program.path();
    const std::filesystem::path data = ctx().Optionen.vtpfad / "fehlt.ft";
    testing_support::ScriptedDialogs dialogs;
    // The whole wording is given, including the folder, because the planner has to learn from it
    // where the file was looked for.
    dialogs.answer(platform::Button::Ok, "Das Druckformat wurde nicht gefunden: fehlt.ft\rgesucht im Ordner " +
                                             data.parent_path().string());
    form->PrintByLayout(static_cast<int>(DayOutput::Preview), "fehlt.ft");
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
}

// The file of a print into a PDF is proposed in the data folder, where the day's files lie,
// until the planner has chosen another folder.
TEST_F(DayAnalysisWindows, APrintIntoAPdfFileStartsInTheDataFolder)
{
    // The remembered folders and the printer belong to the whole program, so a case run earlier
    // could have left its traces; both are put into a known state first, and the folders are
    // forgotten again at the end.
    ForgetDialogFolders();
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName({});
    // The dialog reports an absolute path, so the expected one is made absolute and freed of "."
    // and ".." parts before the two are compared.
    const std::filesystem::path data =
        std::filesystem::absolute(ctx().Optionen.vtpfad / "vert_st.ft").lexically_normal().parent_path();
    const std::filesystem::path chosen = folder.path() / "anderswo";
    std::filesystem::create_directory(chosen);
    testing_support::ScriptedDialogs dialogs;
    std::vector<std::filesystem::path> offered;
    // The first round chooses a file in another folder; the second only notes the folder offered
    // and cancels.
    for (bool choose : {true, false}) {
        dialogs.answerModal(kPdfPrintFileDialogName, [&, choose](void* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            offered.push_back(dialog->directory().absolutePath().toStdString());
            if (!choose)
                return int(QDialog::Rejected);
            dialog->selectFile(QString::fromStdString((chosen / "plan.pdf").string()));
            return int(QDialog::Accepted);
        });
        // The print job form follows only when a file was chosen, so the cancelled round registers
        // no answer for it.
        if (choose)
            dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
        form->PrintByLayout(static_cast<int>(DayOutput::Printer), "vert_st.ft");
        // Clears the file name, so that the next print has to ask for a file again instead of
        // writing to the last one.
        ProgramPrinter().setOutputFileName({});
    }
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], data);
    EXPECT_EQ(offered[1], chosen) << "the folder chosen last comes first";
    EXPECT_TRUE(std::filesystem::exists(chosen / "plan.pdf"));
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    ForgetDialogFolders();
}

TEST_F(DayAnalysisWindows, TheDaysPlanGoesIntoAPdfWithAbsentTeachersAndSubstitutes)
{
    // One substitute through the diagnosis, so that the plan has one to show.
    DayDiagnosis diagnosis(ctx(), day());
    std::size_t row = 0;
    // A row that proposes a cancellation would put no teacher into the plan, so the first row with
    // candidates that does not cancel is taken.
    for (std::size_t r = 1; r <= diagnosis.count() && !row; ++r)
        if (!diagnosis.row(r).Kandidaten.empty() && !diagnosis.row(r).cancels())
            row = r;
    ASSERT_NE(row, 0u);
    // Noted before applying, which changes the day and with it the diagnosis; the printed text is
    // searched for this teacher at the end.
    const std::uint16_t substitute = diagnosis.row(row).Kandidaten.front().Lehrer;
    diagnosis.selectOnly(row);
    diagnosis.applySelected();
    const tdaten2& plan = *day().Plan;

    // The printer of a machine without one writes a PDF file.
    const auto pdf = folder.path() / "plan.pdf";
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal(kPdfPrintFileDialogName, [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    // Here the real form is run by exec(), so that the job is actually printed and the file exists
    // afterwards.
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    form->PrintByLayout(static_cast<int>(DayOutput::Printer), "vert_st.ft");
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would pass
    // the file name on to later cases.
    ProgramPrinter().setOutputFileName({});
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front().text;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(form->layoutFileName(), "vert_st.ft");
    // The setup installs poppler-utils; without pdftotext this test cannot read its PDF.
    ASSERT_EQ(std::system("command -v pdftotext > /dev/null 2>&1"), 0) << "pdftotext is not installed (poppler-utils)";
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Vertretungsplan f\xC3\xBCr 14.12.2026"), std::string::npos) << text;
    // The literal is split after \xA4 because a hex escape takes in all hex digits that follow;
    // the "f" of "fte" would otherwise become part of the number.
    EXPECT_NE(text.find("Abwesende Lehrkr\xC3\xA4" "fte:"), std::string::npos) << text;
    for (const char* absent : {"Bau", "Web"}) {
        const std::uint16_t t = FindEntityByShortName(plan, EntityKind::Teachers, absent);
        ASSERT_NE(t, 0);
        const std::string name = plan.teacher(t)->Name.str();
        // A teacher without a stored name is looked for by the short name instead.
        EXPECT_NE(text.find(name.empty() ? absent : name), std::string::npos) << name << "\n" << text;
    }
    EXPECT_NE(text.find(plan.teacher(substitute)->Kuerzel.str()), std::string::npos) << text;
}

TEST_F(DayAnalysisWindows, AChainFromTheTeacherChoiceClosesTheChoiceToo)
{
    const auto before = entries();
    std::size_t entry = 0;
    for (std::size_t i = 1; i <= day().EintragZahl && !entry; ++i) {
        RelocationChainSearch search(ctx(), day(), i);
        if (search.valid() && (search.search(ReadChainParameters(form->session().settingsFile(), kChainSection)),
                               search.count() > 0))
            entry = i;
    }
    ASSERT_NE(entry, 0u);
    selectEntry(entry);
    testing_support::ScriptedDialogs dialogs;
    bool choiceClosed = false;
    Tvertleh* opener = nullptr;
    // The chain window opens while this callback is still running, so the answers for both windows
    // are registered before the command.
    dialogs.answerModal("Tvertleh", [&](void* w) {
        auto* choice = static_cast<Tvertleh*>(w);
        // Hands the choice to the inner callback, which needs its selected row; the choice still
        // exists then, because it is waiting for the chain window.
        opener = choice;
        EXPECT_TRUE(choice->chainsButton()->isEnabled());
        // The click returns only after the chain window has been answered, so the next line
        // already sees whether the choice was closed along with it.
        choice->chainsButton()->click();
        choiceClosed = choice->result() == QDialog::Accepted;
        return choice->result();
    });
    dialogs.answerModal("Tkettenfenster", [&opener](void* w) {
        auto* window = static_cast<Tkettenfenster*>(w);
        // Beside the chosen candidate's cells, as the plan windows open.
        EXPECT_NE(opener, nullptr);
        // EXPECT_NE records the failure but goes on, so the pointer is tested again before it is
        // used.
        if (opener) {
            EXPECT_EQ(window->pos(),
                      PointBesideCell(opener->rowCells(opener->selectedRow()), window->width(), window->height()));
        }
        window->executeClick();
        return window->result();
    });
    dialogs.answer(platform::Button::Ok, "hat vor der Vertretung keinen Unterricht.");
    form->chooseTeacherAction()->trigger();
    EXPECT_TRUE(choiceClosed);
    EXPECT_FALSE(entries() == before);
    form->undoAction()->trigger();
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysisWindows, TheTeacherCellOfASwapRowOpensItsSwapNotTheTeacherChoice)
{
    const auto lesson = swappableLesson();
    ASSERT_FALSE(lesson.first.empty()) << "the example day offers a swap";
    recordSwap(lesson);
    const std::vector<std::size_t> swaps = swapRows();
    ASSERT_FALSE(swaps.empty());
    for (const std::size_t i : swaps)
        EXPECT_NE(day().Eintraege[i].Kategorie, 0) << "a swap row carries its category from the start, row " << i;
    // The day was printed: no row is new any more.
    ResetAddendumMarks(day());
    // Copied after the marks are reset, so that a mark set again by opening the window would make
    // the comparison below fail.
    const auto before = entries();
    DayGrid* grid = form->substitutionGrid();
    const std::size_t swapEntry = swaps.front();
    grid->rebuild();
    const int row = grid->rowOfEntry(swapEntry);
    ASSERT_GE(row, 0);
    // A negative column would mean that the grid does not show the teacher column, and the double
    // click would then hit nothing.
    ASSERT_GE(grid->columnOfCode('l'), 0);

    testing_support::ScriptedDialogs dialogs;
    std::size_t opened = 0;
    bool existing = false;
    dialogs.answerModal("TStdTausch", [&](void* w) {
        auto* window = static_cast<TStdTausch*>(w);
        opened = window->swap().workingEntry();
        existing = !window->swap().isNewSwap();
        EXPECT_FALSE(window->classEdit()->isEnabled()) << "the swap's lesson is fixed";
        EXPECT_TRUE(window->deleteButton()->isVisibleTo(window));
        return int(QDialog::Rejected);
    });
    grid->doubleClickCell(row, 'l');
    // The list holds the windows opened so far, in order. A teacher choice opened instead, or in
    // addition, would appear in it.
    EXPECT_EQ(dialogs.modals(), std::vector<std::string>{"TStdTausch"});
    EXPECT_TRUE(existing);
    ASSERT_GE(opened, 1u);
    EXPECT_TRUE(day().Eintraege[opened].has(EntryFlag::Swap));
    // Closing the window leaves the swap as it was, category and marks included: reopening an
    // unchanged swap makes none of its rows new.
    EXPECT_TRUE(entries() == before);
    for (const std::size_t i : swapRows())
        EXPECT_FALSE(day().Eintraege[i].has(EntryFlag::Nachtrag)) << "row " << i;

    // The teacher command (Alt+L) leaves a swap row alone: no window opens.
    grid->setCurrentCell(grid->rowOfEntry(swapRows().front()), grid->columnOfCode('l'));
    form->chooseTeacherAction()->trigger();
    // Still one: the count includes the window opened by the double click above.
    EXPECT_EQ(dialogs.modals().size(), 1u);

    // "Vertretungslehrkraft suchen" of the coupling panel takes the same way; the swap can be
    // deleted there.
    dialogs.answerModal("TStdTausch", [&](void* w) {
        auto* window = static_cast<TStdTausch*>(w);
        EXPECT_FALSE(window->swap().isNewSwap());
        // The deletion takes effect through the click itself; the result Rejected does not take it
        // back.
        window->deleteClick();
        return int(QDialog::Rejected);
    });
    // The swap rows are asked for again rather than taken from swaps, so the number fits the
    // entries as they are now.
    form->couplingPanel()->searchSubstitute(swapRows().front(), QRect());
    EXPECT_EQ(dialogs.modals().size(), 2u);
    // A swap can consist of several rows, and deleting it from one of them has to remove them all.
    EXPECT_TRUE(swapRows().empty());
}

TEST_F(DayAnalysisWindows, TheChainPlansShowArrowsAndTheWindowsKeepTheirSizes)
{
    std::size_t entry = 0;
    for (std::size_t i = 1; i <= day().EintragZahl && !entry; ++i) {
        RelocationChainSearch search(ctx(), day(), i);
        if (search.valid() && (search.search(ReadChainParameters(form->session().settingsFile(), kChainSection)),
                               search.count() > 0))
            entry = i;
    }
    ASSERT_NE(entry, 0u);
    tnewinifile& ini = form->session().settingsFile();
    {
        Tkettenfenster window(form.get(), ctx(), day(), entry, &ini);
        ASSERT_TRUE(window.valid());
        window.show();
        QApplication::processEvents();
        ASSERT_GT(window.search().count(), 0u);
        const TKette& first = window.search().chains().Ketten[1];
        ASSERT_EQ(window.classArrows().size(), first.Schritte) << "one arrow per step on the class plan";
        EXPECT_EQ(window.classArrows().front().to, day().Eintraege[entry].Slot) << "the first step fills the gap";
        // The step list starts with the last step; its teacher's plan shows where his lesson goes.
        EXPECT_TRUE(window.teacherPlan()->isVisibleTo(&window));
        EXPECT_EQ(window.stepArrow(), ChainStepArrow(first, first.Schritte, day().Eintraege[entry].Slot));
        // The list runs backwards through the chain: with three steps, row 0 is step 3 and row 2
        // is step 1. Its last row must therefore give the first arrow of the class plan and the
        // teacher of Schritt[1].
        window.stepList()->setCurrentRow(window.stepList()->count() - 1);
        EXPECT_EQ(window.stepArrow(), window.classArrows().front());
        EXPECT_EQ(window.teacherPlan()->KLR(), first.Schritt[1].Lehrer);

        // "Gewichte ..." opens the options on their weights.
        testing_support::ScriptedDialogs dialogs;
        // Counts the openings, because the callback itself checks nothing.
        int weights = 0;
        dialogs.answerModal("TOptionen", [&](void*) {
            ++weights;
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(window.weightsButton()->isEnabled());
        window.weightsButton()->click();
        EXPECT_EQ(weights, 1);

        // Sizes are chosen that can be recognised in the settings; they are stored when the window
        // is left, so reject() has to come before they are read.
        window.resize(640, 480);
        window.planSplitter()->setSizes({300, 300});
        QApplication::processEvents();
        window.reject();
    }
    const ChainParameters kept = ReadChainParameters(ini, kChainSection);
    EXPECT_EQ(kept.width, 640);
    EXPECT_EQ(kept.height, 480);
    // Only a lower bound, since the splitter may fit the sizes it is given to the space it has.
    EXPECT_GE(kept.split2, 10);
    {
        Tkettenfenster again(form.get(), ctx(), day(), entry, &ini);
        // The size is read without showing the window, so it must have been restored while the
        // window was being built.
        EXPECT_EQ(again.width(), 640) << "the stored size comes back";
        again.reject();
    }
    {
        TStdTausch swap(form.get(), ctx(), day(), 0, &ini);
        swap.resize(620, 470);
        swap.reject();
    }
    // The swap window stores under a section of its own, so its size is looked for there and not
    // among the chain window's values.
    EXPECT_EQ(ReadChainParameters(ini, kSwapSection).width, 620);
}

// The chain lines show whole: the list is as wide as its longest line (the window grows for it
// within the screen), and opening and closing the window again keeps the list's width.
TEST_F(DayAnalysisWindows, TheChainLinesShowWholeAndTheListKeepsItsWidth)
{
    std::size_t entry = 0, longest = 0;
    for (std::size_t i = 1; i <= day().EintragZahl; ++i) {
        RelocationChainSearch search(ctx(), day(), i);
        if (!search.valid() || (search.search(ReadChainParameters(form->session().settingsFile(), kChainSection)),
                                search.count() < 2))
            continue;
        // Measures the last chain of each entry's search. Since only a larger step count replaces
        // the choice, the first entry wins a tie.
        const std::size_t steps = search.chains().Ketten[static_cast<int>(search.count())].Schritte;
        if (steps > longest) {
            longest = steps;
            entry = i;
        }
    }
    ASSERT_NE(entry, 0u);
    tnewinifile& ini = form->session().settingsFile();
    std::vector<int> widths;
    // Three openings in a row, since a loss of a few pixels at each one shows only when a window
    // starts from the width the one before it has stored.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        Tkettenfenster window(form.get(), ctx(), day(), entry, &ini);
        window.show();
        QApplication::processEvents();
        QListWidget* chains = window.chainList();
        ASSERT_GT(chains->count(), 1);
        for (int r = 0; r < chains->count(); ++r)
            EXPECT_LE(chains->fontMetrics().horizontalAdvance(chains->item(r)->text()), chains->viewport()->width())
                << chains->item(r)->text().toStdString() << " is cut at the right";
        // Noted before reject(), while the list still has the width it was shown with.
        widths.push_back(window.listSplitter()->sizes().value(0));
        window.reject();
    }
    // Both elements exist here: an ASSERT that fails inside the loop would already have left the
    // test.
    EXPECT_EQ(widths[1], widths[0]) << "the list narrows at every opening";
    EXPECT_EQ(widths[2], widths[0]) << "the list narrows at every opening";
}

TEST_F(DayAnalysisWindows, AnUnknownClassOrPeriodOpensTheSelectionWindow)
{
    const auto before = entries();
    testing_support::ScriptedDialogs dialogs;
    int selections = 0;
    const std::uint16_t klasse = 2;
    // One answer for each selection expected below: the unknown class, the unknown period and the
    // direct call of chooseClass().
    for (int i = 0; i < 3; ++i)
        dialogs.answerModal("TKLR_ein", [&](void*) {
            ++selections;
            return int(QDialog::Rejected);
        });
    TStdTausch window(form.get(), ctx(), day(), 0, &form->session().settingsFile());
    ASSERT_TRUE(window.valid());
    window.classEdit()->setText(QStringLiteral("gibtsnicht"));
    window.takeClass();
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(window.classEdit()->text().isEmpty()) << "nothing chosen: the edit is emptied";
    window.periodEdit()->setText(QStringLiteral("99"));
    window.takePeriod();
    EXPECT_EQ(selections, 2);
    EXPECT_TRUE(window.periodEdit()->text().isEmpty());
    // Known names are taken without asking.
    const std::string name = GetEntityShortName(*day().Plan, EntityKind::Classes, klasse);
    window.classEdit()->setText(platform::toQString(name));
    window.takeClass();
    window.periodEdit()->setText(platform::toQString(std::string(day().Plan->Stunden[2].Kuerzel)));
    window.takePeriod();
    // The count has not moved, so neither of the known names has opened a selection.
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(window.swap().klasse(), klasse);
    EXPECT_NE(window.swap().slot(), 0u);
    window.chooseClass();
    EXPECT_EQ(selections, 3) << "a double click opens the selection at once";
    EXPECT_EQ(window.swap().klasse(), klasse) << "a cancelled selection keeps the class";
    window.reject();
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysisWindows, TheSwapsSelectionWindowStartsOnTheClassAndPeriodShown)
{
    testing_support::ScriptedDialogs dialogs;
    TStdTausch window(form.get(), ctx(), day(), 0, &form->session().settingsFile());
    ASSERT_TRUE(window.valid());
    const std::uint16_t klasse = 2;
    window.classEdit()->setText(platform::toQString(GetEntityShortName(*day().Plan, EntityKind::Classes, klasse)));
    window.takeClass();
    window.periodEdit()->setText(platform::toQString(std::string(day().Plan->Stunden[2].Kuerzel)));
    window.takePeriod();
    const std::size_t slot = window.swap().slot();
    const std::size_t period = window.swap().periodNumber();
    ASSERT_NE(slot, 0u);
    ASSERT_NE(period, 0u);
    // OK without a click in both windows keeps what was there.
    std::int32_t offered[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        dialogs.answerModal("TKLR_ein", [&offered, i](void* w) {
            auto* selection = static_cast<TKLR_ein*>(w);
            const TAuswahl& grid = *selection->FirstGrid();
            offered[i] = grid.Selection().none() ? 0 : grid.MemberAt(grid.Selection().left, grid.Selection().top);
            selection->accept();
            return selection->result();
        });
    window.chooseClass();
    window.choosePeriod();
    EXPECT_EQ(offered[0], klasse);
    // The second window lists periods and not slots, so it is compared with the period number,
    // while the swap's slot is checked separately below.
    EXPECT_EQ(offered[1], static_cast<std::int32_t>(period));
    EXPECT_EQ(window.swap().klasse(), klasse);
    EXPECT_EQ(window.swap().slot(), slot);
    window.reject();
}
