/*
 * Drives the absence statistics window through its own widgets and checks what reaches its model,
 * its file and the settings. The fixture copies the example school into a temporary folder, starts
 * a session there and writes one all-day teacher absence straight into the open day, so that
 * collect() has something to find. open() then builds the window from the session's context,
 * settings file and start date. Expected questions are registered with ScriptedDialogs before the
 * step that raises them. The tests turn to page 1 for the teachers and their records, and to page
 * 2 for results, survey calendar and the other timetable.
 */
#include "substui/qt_absence_statistics_window.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"
#include "substui/qt_substitution_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/qt_column_widths.h"
#include "planviews/qt_gui_events.h"

#include <QCalendarWidget>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include <sys/stat.h>

using namespace korva;
namespace fs = std::filesystem;

namespace {

// Ctrl+A, then the date key by key, then Tab on to the next field (Enter would press the
// window's default button), in a field that has the focus.
void TypeDate(QDateEdit* field, const char* keys)
{
    // Tab can only take the focus away from a field that has it, and losing the focus is what
    // finishes a date edit.
    field->setFocus();
    testing_support::pressKey(field, Qt::Key_A, Qt::ControlModifier);
    // Digits map onto Qt's consecutive key codes, so '7' becomes Key_0 + 7, which is Key_7.
    // Anything but digits and dots would give an unrelated key code. The character travels along
    // as the event's text, because an edit field inserts that text and not the key code.
    for (const char* k = keys; *k; ++k)
        testing_support::pressKey(field, *k == '.' ? Qt::Key_Period : Qt::Key_0 + (*k - '0'), Qt::NoModifier,
                                  QString(QChar::fromLatin1(*k)));
    testing_support::pressKey(field, Qt::Key_Tab);
}

// A cell without an item reads as an empty string, so a comparison with empty text holds for both
// a missing and a blank cell.
QString Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* it = grid->item(row, column);
    return it ? it->text() : QString();
}

// The example school on Tuesday, 15.12.2026, with its first teacher away all day.
class AbsenceStatisticsWindow : public ::testing::Test {
protected:
    // The data must lie in the folder before the session starts on it, and the day can be filled
    // only once Start() has run.
    AbsenceStatisticsWindow()
    {
        subst_ui_tests::CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(
            subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock));
        session->Start();
        TTagesplan& day = *session->openDay();
        // Entries are counted from 1: the count goes up first and is then the index of the new
        // entry, so a day with 0 entries gets its first at index 1.
        TVertretungseintrag& e = day.Eintraege[++day.EintragZahl];
        // Resets whatever the array slot held before, so that just the three assignments around
        // this line describe the absence.
        e = TVertretungseintrag{};
        e.Flags = EntryFlag::Absence | EntryFlag::TeacherAbsent;
        e.Lehrer = 1;
        // Taken from the same teacher number as the entry, because the grids show short names and
        // the tests look for the row by that text.
        firstTeacher = day.Plan->teacher(1)->Kuerzel.str();
    }
    // The window has no parent, so the returned pointer is its one owner and destroys it at the
    // end of the test.
    std::unique_ptr<TFehltagestatistik> open()
    {
        return std::make_unique<TFehltagestatistik>(nullptr, session->context(), session->settingsFile(),
                                                    session->startDate());
    }

    // Members are destroyed from the last to the first: the session goes before the clock whose
    // address it was given, and the folder with the files goes last.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
    std::string firstTeacher;
};

// The columns of short name and name must be at least as wide as their widest text, measured on
// the shown window after real data has come in.
TEST_F(AbsenceStatisticsWindow, TheTeacherListShowsShortNamesAndNamesWhole)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    window->resize(1240, 740);
    window->show();
    window->collect();
    window->pages()->setCurrentIndex(1);
    // Lets the resize, the page change and the layout take effect before any width is measured.
    QApplication::processEvents();
    QTableWidget* teachers = window->teacherGrid();
    // With no rows the loops below would compare nothing and the test would pass without a check.
    ASSERT_GT(teachers->rowCount(), 0);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < teachers->rowCount(); ++r)
            if (const QTableWidgetItem* it = teachers->item(r, c)) {
                EXPECT_GE(teachers->columnWidth(c), platform::CellTextWidth(*teachers, teachers->model()->index(r, c)))
                    << "\"" << it->text().toStdString() << "\" is cut";
            }
}

// One long walk through the window: collecting, editing a teacher's group and a record, counting,
// and saving on close. The later steps build on the edits before them, so their order matters.
TEST_F(AbsenceStatisticsWindow, CollectsEditsSavesAndSaysWhatTheScramblingIsNot)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fehltagestatistik"));
    EXPECT_EQ(window->scrambleBox()->text(), QString::fromUtf8("Daten verschleiern"));
    EXPECT_TRUE(window->privacyNote()->text().contains(QString::fromUtf8("keine Verschlüsselung")));
    EXPECT_TRUE(window->infoLabel()->text().endsWith(QStringLiteral("Keine Fehltagedaten verzeichnet.")));

    // The range is left at its preset, which begins and ends on the session's start date. That is
    // why both dates in the expected text are 15.12.2026.
    window->collect();
    EXPECT_TRUE(window->infoLabel()->text().endsWith(
        QStringLiteral("Fehltagedaten von 15.12.2026 bis 15.12.2026 verzeichnet.")))
        << window->infoLabel()->text().toStdString();

    window->pages()->setCurrentIndex(1);
    QTableWidget* teachers = window->teacherGrid();
    // The row is found by its short name and not assumed; -1 stays if no row matches, and the
    // assertion below stops the test before it is used as an index.
    int row = -1;
    for (int r = 0; r < teachers->rowCount(); ++r)
        if (Cell(teachers, r, 0) == platform::toQString(firstTeacher))
            row = r;
    ASSERT_NE(row, -1);
    // The record grid shows the records of the current teacher, so the row has to be current
    // before the records are read.
    teachers->setCurrentCell(row, 1);
    // The quotation marks are there for the file check at the end, where they have to be doubled
    // inside a quoted field.
    teachers->item(row, 3)->setText(QStringLiteral("Gruppe \"A\""));
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(teachers, row, 3), QStringLiteral("Gruppe \"A\""));
    QTableWidget* records = window->recordGrid();
    ASSERT_EQ(records->rowCount(), 1);
    EXPECT_EQ(Cell(records, 0, 0), QStringLiteral("(15.12.2026)")) << "none of the lessons was substituted";
    EXPECT_EQ(Cell(records, 0, 2), QStringLiteral("kurz"));
    records->selectRow(0);
    records->setCurrentCell(0, 2);
    // Plays the key m on column 2, the duration, which goes from "kurz" to "mittel" without an
    // editor.
    window->keyOnRecords(2, 'm');
    EXPECT_EQ(Cell(records, 0, 2), QStringLiteral("mittel"));

    // The reason list over the cell offers every reason and writes the chosen one back.
    const QString reasonBefore = Cell(records, 0, 1);
    window->recordDoubleClicked(0, 1);
    QComboBox* reasons = window->reasonDropDown();
    ASSERT_TRUE(reasons->isVisibleTo(window.get()));
    const auto& listed = session->context().Listen;
    // One item more than there are reasons: item 0 stands for no reason given, so reason number n
    // is also item n of the list.
    ASSERT_EQ(reasons->count(), listed.FehlgrundZahl + 1);
    EXPECT_EQ(reasons->itemText(0), QStringLiteral("(keine Angabe)"));
    // Picks a reason that differs from the present one, otherwise an unchanged cell would look
    // like a successful choice: 1 becomes 2, anything else becomes 1.
    const int other = reasons->currentIndex() == 1 ? 2 : 1;
    reasons->hidePopup();
    reasons->setCurrentIndex(other);
    // Setting the index in code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is sent by hand.
    emit reasons->activated(other);
    EXPECT_FALSE(reasons->isVisibleTo(window.get()));
    // The cell shows the reason's letter, a space and its text, built here from the same table the
    // list is filled from.
    const QString expected = QString(QChar(listed.Fehlgruende[other].Zeichen)) + QStringLiteral(" ") +
                             platform::toQString(listed.Fehlgruende[other].Text.str());
    EXPECT_EQ(Cell(records, 0, 1), expected) << reasonBefore.toStdString();
    window->recordDoubleClicked(0, 3);
    EXPECT_EQ(Cell(records, 0, 3), QString()) << "the double click on zaehlt toggles";
    // A second double click puts the mark back, so the steps below work with a record that counts.
    window->recordDoubleClicked(0, 3);

    window->pages()->setCurrentIndex(2);
    EXPECT_EQ(Cell(window->resultGrid(), 4, 3), QStringLiteral("0")) << "nothing ticked, nothing counted";
    ASSERT_GT(window->reasonList()->count(), 0);
    // Ticking is enough to bring the result grid up to date, no button is pressed. One reason and
    // every group are ticked.
    window->reasonList()->item(0)->setCheckState(Qt::Checked);
    for (int i = 0; i < window->groupList()->count(); ++i)
        window->groupList()->item(i)->setCheckState(Qt::Checked);
    const int sum = Cell(window->resultGrid(), 4, 3).toInt();
    EXPECT_EQ(Cell(window->resultGrid(), 6, 3).toInt(), sum);

    // Closing asks to save the changed data and writes them for the owner alone.
    const fs::path file = folder.path() / "fehltagestatistik.txt";
    // The answer has to be registered before close() asks. The text is Latin-1, and the escape
    // ends at the n because n is no hex digit.
    dialogs.answer(platform::Button::Yes, "ver\xE4ndert");
    window->close();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << dialogs.transcript();
    // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
    // owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = *platform::readWholeFile(file, 1 << 20);
    // A quote inside a quoted field is written twice, so Gruppe "A" stands in the file as "Gruppe
    // ""A""".
    EXPECT_NE(text.find("\"Gruppe \"\"A\"\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"m\",\"3\""), std::string::npos) << "the duration and the value of the record";
    // Saving also notes the file in the settings, by its bare name and not with the folder's full
    // path.
    EXPECT_EQ(session->settingsFile().ReadString("Fehltage", "Pfad", ""), "fehltagestatistik.txt");
}

// Types dates into both ends of the collecting range and checks that an end which would turn the
// range round takes the other one with it, but not while the typing is still going on.
TEST_F(AbsenceStatisticsWindow, DatesTypedOverTheFieldAreTakenAndTheOtherEndFollowsOnlyWhenDone)
{
    testing_support::ScriptedDialogs dialogs;
    auto window = open();
    window->show();
    // Focus is given only within the active window, and the typing and the Tab depend on it.
    QApplication::setActiveWindow(window.get());
    QDateEdit* from = window->collectFrom();
    QDateEdit* to = window->collectTo();
    from->setFocus();
    ASSERT_TRUE(from->hasFocus());
    // The rows run in order on one window, so each starts from the range the row before left.
    // "bis" 13.12. lies before "von" 14.12. and pulls it to the 13th; then "von" 14.12. lies after
    // "bis" 13.12. and pushes it to the 14th.
    struct Case {
        QDateEdit* field;
        const char* keys;
        QDate from, to;
    } const cases[] = {
        {from, "14.12.26", QDate(2026, 12, 14), QDate(2026, 12, 15)},
        // On its way "bis" reads 14.12.20, which must not pull "von" back to 2020.
        {to, "16.12.2026", QDate(2026, 12, 14), QDate(2026, 12, 16)},
        {to, "13.12.26", QDate(2026, 12, 13), QDate(2026, 12, 13)},
        {from, "14.12.26", QDate(2026, 12, 14), QDate(2026, 12, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TypeDate(c.field, c.keys);
        EXPECT_EQ(from->date(), c.from) << from->text().toStdString();
        EXPECT_EQ(to->date(), c.to) << to->text().toStdString();
    }
    // The fixture's absence lies on the 15th, outside the range now typed. The label still has to
    // name the typed range as the recorded one.
    window->collect();
    EXPECT_TRUE(window->infoLabel()->text().endsWith(
        QStringLiteral("Fehltagedaten von 14.12.2026 bis 14.12.2026 verzeichnet.")))
        << window->infoLabel()->text().toStdString();

    // Neither the survey calendar nor the pop-up of a date shows Qt's own numbering.
    auto* calendar = window->findChild<QTableWidget*>(QStringLiteral("kalender"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->horizontalHeader()->isHidden());
    EXPECT_TRUE(calendar->verticalHeader()->isHidden());
    // F4 opens the date's pop-up from the keyboard, so the calendar is looked at as the user gets
    // it.
    testing_support::pressKey(from, Qt::Key_F4);
    ASSERT_NE(from->calendarWidget(), nullptr);
    EXPECT_EQ(from->calendarWidget()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    // Hides the whole pop-up window, not just the calendar in it, so that no open pop-up is left
    // when the test ends.
    from->calendarWidget()->window()->hide();
}

// Opening, paging and closing with Esc edit nothing, so closing asks nothing: without a file
// (the timetable's teachers are listed afresh), with a saved one, and with one that lacks
// teachers of the timetable.
TEST_F(AbsenceStatisticsWindow, OpeningPagingAndEscapeLeaveTheDataUnchanged)
{
    const fs::path file = folder.path() / "fehltagestatistik.txt";
    // Cuts the saved file after the given number of lines. Each round finds the next newline, so
    // for 3 `at` ends on the third one and at + 1 characters keep it. A file that is missing or
    // has too few lines ends in npos and fails the assertion.
    const auto keepOnly = [&](std::size_t lines) {
        std::string text = platform::readWholeFile(file, 1 << 20).value_or("");
        std::size_t at = 0;
        for (std::size_t n = 0; n < lines && at != std::string::npos; ++n)
            at = text.find('\n', at + 1);
        ASSERT_NE(at, std::string::npos) << text;
        ASSERT_TRUE(platform::writeFileAtomically(file, text.substr(0, at + 1)));
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    // The order counts: the second case saves the file that the third one shortens.
    const Case cases[] = {
        {"no file", [] {}},
        {"a saved file",
         [&] {
             testing_support::ScriptedDialogs dialogs;
             // This window is saved through its model and dropped without close(), so its
             // collected data raise no question and it is gone before the window under test opens.
             auto window = open();
             window->collect();
             ASSERT_TRUE(window->model().Save(file).empty());
         }},
        {"a file without most teachers", [&] { keepOnly(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        testing_support::ScriptedDialogs dialogs; // fails on any question
        auto window = open();
        window->resize(1240, 740);
        window->show();
        QApplication::processEvents();
        // Visits the pages and ends on page 1, where the teacher grid for the next step is.
        for (int page : {1, 2, 0, 1}) {
            window->pages()->setCurrentIndex(page);
            QApplication::processEvents();
        }
        QTableWidget* teachers = window->teacherGrid();
        // Moving the current cell changes the teacher whose records are shown. Refilling the grids
        // must not be taken for an edit by the user.
        for (int r = 0; r < std::min(3, teachers->rowCount()); ++r)
            for (int col = 0; col < teachers->columnCount(); ++col)
                teachers->setCurrentCell(r, col);
        QApplication::processEvents();
        // Checked before Esc as well, so a failure tells a changed store from a question asked for
        // some other reason.
        EXPECT_FALSE(window->model().store().changed());
        testing_support::pressKey(window.get(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(window->isVisible()) << "Esc closes the window";
        EXPECT_EQ(dialogs.transcript(), "");
    }
}

// The calendar is addressed by day and month column. A toggle has to reach the store, and counts
// as a change that closing asks about.
TEST_F(AbsenceStatisticsWindow, ACalendarDoubleClickTogglesASurveyDay)
{
    auto window = open();
    window->pages()->setCurrentIndex(2);
    const std::int32_t first = window->model().store().survey().Von;
    const std::int32_t date = window->calendarDate(5, 1); // 5 January
    // Dates are running day numbers. With the period beginning on 1 January, the fifth is four
    // days after the first.
    ASSERT_EQ(date, first + 4);
    const bool before = window->model().store().IsSurveyDay(date);
    window->toggleSurveyDay(5, 1);
    EXPECT_NE(window->model().store().IsSurveyDay(date), before);
    EXPECT_EQ(window->calendarDate(31, 2), 0) << "no 31 February";
    testing_support::ScriptedDialogs dialogs;
    // Answering No drops the toggled day, so the window closes without writing a file.
    dialogs.answer(platform::Button::No, "ver\xE4ndert");
    window->close();
}

// "Erfassungszeitraum ändern": the panel of the new period stands in the calendar's place; "Abbrechen"
// keeps the period, "Übernehmen" takes the new one after the question.
TEST_F(AbsenceStatisticsWindow, TheSurveyPeriodIsChangedThroughItsPanel)
{
    auto window = open();
    window->show();
    window->pages()->setCurrentIndex(2);
    QApplication::processEvents();
    auto* change = window->findChild<QPushButton*>(QStringLiteral("Erfassungszeitraumbt"));
    ASSERT_NE(change, nullptr);
    // A copy, so it still holds the old period after the model has taken the new one.
    const auto before = window->model().store().survey();
    EXPECT_FALSE(window->surveyPanel()->isVisible());
    // Invalid until the first pass has set it, which is how the loop knows that there is no
    // earlier opening to compare with.
    QDate preset;
    // Cancelling comes first, so the second pass can show that the cancelled date has left no
    // trace in the panel.
    for (const char* ending : {"Abbrechenbt", "Uebernehmenbt"}) {
        SCOPED_TRACE(ending);
        change->click();
        ASSERT_TRUE(window->surveyPanel()->isVisible());
        EXPECT_FALSE(window->calendar()->isVisible());
        // The first field found is the beginning of the period and the second its end; the checks
        // on Von and Bis below rest on that order.
        auto dates = window->surveyPanel()->findChildren<QDateEdit*>();
        ASSERT_EQ(dates.size(), 2);
        // Each opening starts from the period in force, not from what was typed and cancelled.
        if (preset.isValid()) {
            EXPECT_EQ(dates[0]->date(), preset);
        }
        // Remembered before the date is moved, so the next opening is compared with the preset and
        // not with the typed date.
        preset = dates[0]->date();
        // A shorter period: from the second month on.
        dates[0]->setDate(dates[0]->date().addMonths(1));
        testing_support::ScriptedDialogs dialogs;
        if (std::string_view(ending) == "Uebernehmenbt")
            dialogs.answer(platform::Button::Yes, "Fortfahren?");
        window->surveyPanel()->findChild<QPushButton*>(QString::fromLatin1(ending))->click();
        // Nothing may be left waiting: in the second pass this proves that the question was really
        // asked.
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_FALSE(window->surveyPanel()->isVisible());
        EXPECT_TRUE(window->calendar()->isVisible());
        EXPECT_TRUE(change->isVisible());
        if (std::string_view(ending) == "Abbrechenbt") {
            EXPECT_EQ(window->model().store().survey().Von, before.Von);
        }
    }
    const auto after = window->model().store().survey();
    EXPECT_GT(after.Von, before.Von) << "the new period begins later";
    EXPECT_EQ(after.Bis, before.Bis);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::No, "ver\xE4ndert");
    window->close();
}

// The staff can come from a second timetable picked in a file dialog. Covers a plan that opens,
// one that does not, and closing afterwards.
TEST_F(AbsenceStatisticsWindow, AnotherTimetableGivesTheStaff)
{
    auto window = open();
    window->pages()->setCurrentIndex(2);
    testing_support::ScriptedDialogs dialogs;
    const fs::path file = folder.path() / "Lindenpark.BAL";
    dialogs.answerModal("Personalstandplan", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(platform::toQString(file.string()));
        return int(QDialog::Accepted);
    });
    // Checking the button opens the file dialog at once, so its answer had to be registered
    // before.
    window->otherPlanButton()->setChecked(true);
    ASSERT_NE(window->model().OtherPlan(), nullptr);
    EXPECT_EQ(window->model().otherPlanFile(), file);
    dialogs.answerModal("Personalstandplan", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(platform::toQString((folder.path() / "fehlt.bal").string()));
        return int(QDialog::Accepted);
    });
    // The literal is split after the escape because f is a hex digit; written in one piece, the
    // escape would swallow the letters that follow.
    dialogs.answer(platform::Button::Ok, "konnte nicht ge\xF6" "ffnet werden");
    window->chooseOtherPlan();
    // After the failed choice the staff figure reads 0.
    EXPECT_EQ(Cell(window->resultGrid(), 1, 3), QStringLiteral("0"));
    // The staff's timetable is no part of the absence data: closing asks nothing.
    window->close();
    // The one message is the failed opening; a question on closing would make it two.
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
}

TEST_F(AbsenceStatisticsWindow, TheMainWindowOpensIt)
{
    // Gives up the fixture's session first, so the main window's own session is the only one at
    // work on the folder.
    session.reset();
    TDremola2Haupt main(folder.path(), subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock));
    main.RunStartStep();
    ASSERT_NE(main.absenceStatisticsAction(), nullptr);
    testing_support::ScriptedDialogs dialogs;
    bool opened = false;
    // The dialog is named by its class and arrives as void*, so the cast has to fit the name. The
    // flag shows afterwards that the handler ran at all.
    dialogs.answerModal("TFehltagestatistik", [&](void* w) {
        opened = static_cast<TFehltagestatistik*>(w)->windowTitle() == QStringLiteral("Fehltagestatistik");
        return int(QDialog::Accepted);
    });
    main.openAbsenceStatistics();
    EXPECT_TRUE(opened);
}

} // namespace
