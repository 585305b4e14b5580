// A day built as the planner builds it, through the grids, dialogs and searches of the windows,
// with one entry of every kind they make: saved by "Alles speichern" and read back from its
// file, it comes back whole, field by field.
#include "dialog_fixture.h"
#include "../substdata/entry_fields.h"
#include "random_planner_operations.h"
#include "statistics_comparison.h"

#include "plandata/auswahlmenge.h"
#include "planfile/plan_loading.h"
#include "platform/files.h"
#include "plandata/selection_sets.h"
#include "substdata/plan_slots.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/entry_maintenance.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/extra_work.h"
#include "substdata/grid_columns.h"
#include "substdata/absence_processing.h"
#include "substdata/relocation_chains.h"
#include "substdata/substitute_assignment.h"
#include "substdata/timetables.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "plandata/ini_file.h"
#include "substdialogs/extra_work_page_model.h"
#include "substdialogs/supervision_choice_logic.h"
#include "substui/extra_work_statistics_model.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

using namespace korva;
using namespace subst_dialog_tests;
using subst_tests::EntryDifferences;
using subst_tests::ExtraWorkDifferences;
namespace fs = std::filesystem;

namespace {

class DayRoundTrip : public ExampleDay, public ::testing::Test {
protected:
    DayRoundTrip()
    {
        dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; },
                          [](const platform::ModalRequest&) { return 0; });
    }

    const tdaten2& plan() { return *day().Plan; }
    std::string name(TKLRArt kind, std::size_t n) { return GetEntityShortName(plan(), kind, n); }
    std::size_t blankSubstitution() { return BlankSubstitutionRow(ctx(), day()); }
    std::size_t blankAbsence() { return BlankAbsenceRow(ctx(), day()); }
    // Lesson entries of absent teachers (generated, neither supervision nor special hour) that
    // nothing was done to yet.
    std::vector<std::size_t> untouchedLessons()
    {
        std::vector<std::size_t> found;
        for (std::size_t i = 1; i <= day().EintragZahl; ++i) {
            const TVertretungseintrag& e = day().Eintraege[i];
            if (!e.isAbsence() && e.has(EntryFlag::TeacherAbsent) &&
                !(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam)) && e.Klasse &&
                e.Vertreter == 0 && e.Vertretungsraum == 0 && e.Kommentar.empty() && e.VerlegtVon == 0 &&
                e.VerlegtNach == 0 && !used.count(i))
                found.push_back(i);
        }
        return found;
    }
    // A teacher present and free in the entry's slot, who is not yet a substitute that day.
    std::size_t freeTeacherFor(std::size_t entry)
    {
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t) {
            std::size_t other = 0;
            if (plan().teacher(t) && !subst_ui_tests::HasAbsence(day(), t) &&
                TeacherStateForEntry(ctx(), day(), entry, t, other) == 0 && !substitutes.count(t)) {
                substitutes.insert(t);
                return t;
            }
        }
        return 0;
    }
    void putIn(std::size_t entry, std::size_t teacher)
    {
        CommitSubstitutionCell(ctx(), day(), entry, 'l', name(EntityKind::Teachers, teacher), ask);
    }

    // The saved day (or permanent plan) read from its file into a fresh record.
    std::unique_ptr<TTagesplan> readBack()
    {
        auto back = AllocDayPlan(ctx(), day().Plan, IsPermanentPlan(ctx(), day()));
        back->Datum = day().Datum;
        LoadDayPlan(ctx(), *back, day().PlanIndex);
        return back;
    }

    // A day of the example school's timetable with the entries of a day file's text, as read.
    std::unique_ptr<TTagesplan> dayFromText(std::int32_t date, const std::string& text)
    {
        auto d = AllocDayPlan(ctx(), day().Plan, false);
        d->Datum = date;
        d->Wochentag = static_cast<std::uint16_t>(DayOfWeek(date));
        d->PlanIndex = day().PlanIndex;
        d->droppedLines = ParseDayFileText(ctx(), *d, text);
        return d;
    }

    testing_support::ScriptedDialogs dialogs;
    void buildEveryKind();
    void randomPlannerOperations();
    std::size_t readBackDifferences();
    RandomPlannerOperations m_operations{1412};

    Solve ask;
    std::set<std::size_t> used;
    std::set<std::size_t> substitutes;
};

// Which kinds of record a day holds, by a name a failure can show.
std::set<std::string> KindsOf(const TTagesplan& day)
{
    std::set<std::string> kinds;
    const tdaten2& plan = *day.Plan;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.isAbsence()) {
            if (e.Flags & EntryFlag::Exam)
                kinds.insert("exam room absence");
            else if (e.Lehrer)
                kinds.insert("teacher absence");
            else if (e.Klasse)
                kinds.insert("class absence mode " + std::to_string(e.classAbsenceMode()));
            else if (e.Raum)
                kinds.insert("room absence");
            continue;
        }
        if (e.has(EntryFlag::Supervision)) {
            const TAufsicht& duty = plan.Aufsichten[e.Klasse];
            kinds.insert(std::string(e.Lehrer ? "supervision " : "added supervision ") +
                         (duty.Lage == 0 ? "before" : duty.Lage == 1 ? "in" : "after") + " a break" +
                         (e.Vertreter ? " with substitute" : ""));
            continue;
        }
        if (e.has(EntryFlag::Exam)) {
            kinds.insert(e.Vertreter ? "exam supervision with supervisor" : "exam supervision");
            continue;
        }
        if (e.has(EntryFlag::SpecialHour)) {
            kinds.insert("special hour");
            continue;
        }
        if (!(e.Flags & (EntryFlag::TeacherAbsent | EntryFlag::RoomAbsent)) && e.Raum)
            kinds.insert("room change");
        if (e.has(EntryFlag::Swap))
            kinds.insert("swap");
        if (e.VerlegtVon || e.VerlegtNach)
            kinds.insert("relocation");
        if (e.Vertretungsraum)
            kinds.insert("substitute room");
        if (e.Kommentar2.size())
            kinds.insert("second comment");
        if (e.Feingrund.size())
            kinds.insert("fine reason");
        if (e.Kategorie)
            kinds.insert("category");
        if (e.Art)
            kinds.insert("type");
        kinds.insert("comment kind " + std::to_string(kindBits(e.kind())));
        if (e.kind() == EntryKind::None && !e.Kommentar.empty())
            kinds.insert("free comment");
    }
    if (day.MehrarbeitZahl)
        kinds.insert("extra work");
    return kinds;
}

// The open Monday with one record of every kind the windows make, checked to hold them all.
void DayRoundTrip::buildEveryKind()
{
    TTagesplan& d = day();
    // Whose break duties and special hours fall on this Monday: their teachers are made away
    // too, so that the day holds a supervision before, in and after a break and a special hour.
    std::map<int, std::size_t> dutyTeachers;
    for (std::size_t a = 1; a <= plan().AufsichtenZahl; ++a) {
        const TAufsicht& duty = plan().Aufsichten[a];
        if (duty.Lehrer && plan().SlotTag[duty.Slot] == d.Wochentag && !dutyTeachers.count(duty.Lage))
            dutyTeachers[duty.Lage] = duty.Lehrer;
    }
    if (!dutyTeachers.count(1)) {
        // The example school has no supervision in a break; one is added for a teacher of the day.
        const std::size_t t = dutyTeachers.begin()->second;
        const std::size_t duty = AddBreakDuty(*d.Plan, t, slotOf("Mo 4"));
        ASSERT_NE(duty, 0u);
        d.Plan->Aufsichten[duty].Lage = 1;
        dutyTeachers[1] = t;
    }
    // A special hour in a free period of a teacher of the day: the example school has none on
    // Mondays. Its short name begins with a blank, as several of the school's special hours do.
    std::size_t specialTeacher = 0;
    for (std::size_t t = 1; t <= plan().LehrerZahl && !specialTeacher; ++t) {
        if (!plan().teacher(t) || std::any_of(dutyTeachers.begin(), dutyTeachers.end(),
                                              [&](const auto& p) { return p.second == t; }))
            continue;
        const std::size_t s = slotOf("Mo 2");
        if (d.Plan->teacher(t)->Plan[s] == 0 && d.Plan->teacher(t)->Plan[slotOf("Mo 1")] > 0) {
            d.Plan->teacher(t)->Plan[s] = -5;
            // It needs a substitute: the list "Zu vertretende Sonderstunden" of the options window.
            TAuswahlMenge special;
            IncludeSetMember(6, special); // special hour n is member n + 1
            session->settingsFile().WriteString("Optionen", "Sonderstunden",
                                                EncodeSelectionSet(plan(), special, EntityKind::SpecialHours));
            ResolveTimetableLists(ctx(), d.PlanIndex);
            ASSERT_TRUE(IsSetMember(6, ctx().Stundenplaene[d.PlanIndex].Listen[ListSet::Sonderstunden]));
            specialTeacher = t;
        }
    }
    ASSERT_NE(specialTeacher, 0u);
    ASSERT_EQ(plan().Sonderstunden[5].Kuerzel.view().substr(0, 1), " ");

    // The absence page: teachers with periods, reason and comments, a class in each mode, a room.
    auto absence = [&](char code, const std::string& text) {
        const std::size_t row = blankAbsence();
        CommitAbsenceCell(ctx(), d, row, code, text, nullptr);
        return row;
    };
    for (const auto& [lage, teacher] : dutyTeachers)
        if (!subst_ui_tests::HasAbsence(d, teacher))
            absence('E', name(EntityKind::Teachers, teacher));
    if (!subst_ui_tests::HasAbsence(d, specialTeacher))
        absence('E', name(EntityKind::Teachers, specialTeacher));
    {
        std::size_t t = 1;
        while (t <= plan().LehrerZahl && (subst_ui_tests::HasAbsence(d, t) || dutyTeachers.count(0) == 0 ||
                                          std::any_of(dutyTeachers.begin(), dutyTeachers.end(),
                                                      [&](const auto& p) { return p.second == t; }) ||
                                          t == specialTeacher))
            ++t;
        const std::size_t row = absence('E', name(EntityKind::Teachers, t));
        CommitAbsenceCell(ctx(), d, row, 'S', "1.-3. 5.", nullptr);
        CommitAbsenceCell(ctx(), d, row, 'g', "d", nullptr);
        CommitAbsenceCell(ctx(), d, row, 'T', "Arzttermin", nullptr);
        CommitAbsenceCell(ctx(), d, row, 'Z', "ab 11 Uhr da", nullptr);
    }
    const char modes[4] = {'0', 'g', 'D', 'd'};
    for (std::size_t m = 0; m < 4; ++m) {
        const std::size_t row = absence('A', name(EntityKind::Classes, 1 + m));
        CommitAbsenceCell(ctx(), d, row, 'M', std::string(1, modes[m]), nullptr);
        if (m >= 2)
            CommitAbsenceCell(ctx(), d, row, 'S', m % 2 ? "5.-6." : "1.", nullptr);
    }
    {
        const std::size_t row = absence('U', name(EntityKind::Rooms, 1));
        CommitAbsenceCell(ctx(), d, row, 'S', "2.", nullptr);
    }
    TakeOverAbsences(ctx(), d);
    // More teachers away all day until there are lessons enough for what follows.
    for (std::size_t t = plan().LehrerZahl; t >= 1 && untouchedLessons().size() < 30; --t)
        if (plan().teacher(t) && !subst_ui_tests::HasAbsence(d, t)) {
            absence('E', name(EntityKind::Teachers, t));
            TakeOverAbsences(ctx(), d);
        }

    // A swap only where the absent teacher is there in another period: on this day or a later
    // one of the week, as the swap window offers.
    bool swapped = false;
    SubstitutionWarnings swapWarnings;
    for (std::size_t e : untouchedLessons()) {
        TKettenliste chains;
        const bool ok = SearchSwapChains(ctx(), d, e, ChainWindow{0, 4, false, true}, 3, chains);
        if (ok && chains.Zahl > 0) {
            std::size_t at = e;
            used.insert(e);
            if ((swapped = ExecuteSwapChain(ctx(), d, at, chains, 1, swapWarnings)))
                break;
        }
    }
    EXPECT_TRUE(swapped);

    // Substitutes, rooms and marks on the generated lessons.
    std::vector<std::size_t> lessons = untouchedLessons();
    ASSERT_GE(lessons.size(), 26u);
    auto next = [&]() {
        lessons = untouchedLessons();
        if (lessons.empty())
            return std::size_t{0};
        used.insert(lessons.front());
        return lessons.front();
    };
    {
        const std::size_t e = next();
        putIn(e, freeTeacherFor(e));
        CommitSubstitutionCell(ctx(), d, e, 'r', name(EntityKind::Rooms, 2), ask);
        CommitSubstitutionCell(ctx(), d, e, 'Z', "Kopien im Fach", ask);
        ApplyReasonChoice(ctx(), d, e, 'u', 2);
        ApplyReasonChoice(ctx(), d, e, 'a', 3);
        CommitSubstitutionCell(ctx(), d, e, 'i', "i", ask);
        CommitSubstitutionCell(ctx(), d, e, 'd', "", ask);
    }
    if (ctx().Listen.Feingruende.Zahl >= 1) {
        const std::size_t e = next();
        ApplyReasonChoice(ctx(), d, e, 'F', 1);
    }

    // Every comment kind typed into a lesson's comment cell, and a free text. "anstelle Klasse "
    // and "zusammen mit " name what the substitute gives up or joins; "statt " an instead lesson.
    for (std::size_t k = 1; k < 16; ++k) {
        if (k == kindBits(EntryKind::Statt))
            continue;
        std::size_t e = next();
        ASSERT_NE(e, 0u) << "a lesson for comment kind " << k;
        if (k == kindBits(EntryKind::AnstelleKlasse)) {
            // A substitute who gives up a lesson of his own that a class absence frees.
            for (std::size_t t = 1; t <= plan().LehrerZahl && kindBits(d.Eintraege[e].kind()) != k; ++t) {
                std::size_t other = 0;
                if (!plan().teacher(t) || subst_ui_tests::HasAbsence(d, t) || substitutes.count(t) ||
                    TeacherStateForEntry(ctx(), d, e, t, other) != 0)
                    continue;
                putIn(e, t);
                CommitSubstitutionCell(ctx(), d, e, 'T', kCommentTexts[k], ask);
                if (kindBits(d.Eintraege[e].kind()) == k) {
                    substitutes.insert(t);
                } else {
                    std::size_t index = e;
                    RemoveSubstituteTeacher(ctx(), d, index, true);
                }
            }
            continue;
        }
        if (k == kindBits(EntryKind::ZusammenMit)) {
            // A present teacher who teaches in that period takes the class along.
            for (std::size_t t = 1; t <= plan().LehrerZahl && kindBits(d.Eintraege[e].kind()) != k; ++t)
                if (plan().teacher(t) && !subst_ui_tests::HasAbsence(d, t) &&
                    plan().teacher(t)->Plan[d.Eintraege[e].Slot] > 0) {
                    ask.prefer = "zusammen mit Klasse";
                    putIn(e, t);
                    ask.prefer.clear();
                }
            continue;
        }
        CommitSubstitutionCell(ctx(), d, e, 'T', kCommentTexts[k], ask);
    }
    CommitSubstitutionCell(ctx(), d, next(), 'T', "Aufgaben im Sekretariat abholen", ask);
    {
        subst_ui_tests::InsteadCase found;
        const std::size_t e = ArrangeInsteadCase(ctx(), d, found);
        ASSERT_NE(e, 0u) << "an instead lesson";
        used.insert(e);
        putIn(e, found.substitute);
        CommitSubstitutionCell(ctx(), d, e, 'T', "statt ", ask);
    }

    // A relocation chain found by the search of "Extras".
    SubstitutionWarnings warnings;
    bool relocated = false;
    for (std::size_t e : untouchedLessons()) {
        TKettenliste chains;
        if (SearchRelocationChains(ctx(), d, e, 3, chains) && chains.Zahl > 0) {
            std::size_t at = e;
            if ((relocated = ExecuteRelocationChain(ctx(), d, at, chains, 1, warnings)))
                break;
        }
    }
    EXPECT_TRUE(relocated);

    // Rows the planner types into the blank row: a room change, a lesson of a present teacher
    // moved without saying where ("verlegt auf " alone), an added supervision ("Aufsicht
    // einsetzen") with and without its substitute.
    {
        const std::size_t e = blankSubstitution();
        CommitSubstitutionCell(ctx(), d, e, 's', "6", ask);
        CommitSubstitutionCell(ctx(), d, e, 'R', name(EntityKind::Rooms, 2), ask);
    }
    for (int withSubstitute = 0; withSubstitute < 2; ++withSubstitute) {
        const std::size_t e = blankSubstitution();
        SupervisionChoice choice(ctx(), d, e);
        ASSERT_GE(choice.duties().size(), 2u);
        ASSERT_TRUE(choice.choose(1 + withSubstitute));
        if (withSubstitute)
            putIn(e, freeTeacherFor(e));
    }

    // An exam in room 2 on periods 3 and 4 with two positions, one given a supervisor.
    {
        auto exams = NewExamPlan(ctx(), d.Plan);
        exams->Von = d.Datum;
        exams->Bis = d.Datum;
        auto examDay = NewExamDay(*exams);
        examDay->Datum = d.Datum;
        examDay->PlanIndex = d.PlanIndex;
        examDay->Pruefungsstunden = (1 << 3) | (1 << 4);
        auto exam = NewExamEntry(*examDay);
        exam->Raum = 2;
        exam->Aufsichtszahl = 2;
        exam->Aufsichten[3][1] = ExamPosition::Exists;
        exam->Aufsichten[4][2] = ExamPosition::Exists;
        exam->Text = "Abitur";
        examDay->Pruefungen.push_back(std::move(exam));
        exams->Tage.push_back(std::move(examDay));
        ApplyExamDayToDayPlan(ctx(), *exams, d.Datum, nullptr);
        for (std::size_t i = 1; i <= d.EintragZahl; ++i)
            if (d.Eintraege[i].has(EntryFlag::Exam) && !d.Eintraege[i].isAbsence()) {
                // As the exam planner's supervisor assignment does: the supervision is booked.
                d.Eintraege[i].Vertreter = static_cast<std::uint16_t>(freeTeacherFor(i));
                BookEntryExtraWork(ctx(), d, i, true, true);
                break;
            }
    }

    // The extra-work page: a plus hour with class, a minus hour without.
    {
        ExtraWorkAsk none{[](int, std::size_t) { return std::size_t{0}; }, [](const std::string&) {}};
        for (int minus = 0; minus < 2; ++minus) {
            const std::size_t spare = std::size_t{d.MehrarbeitZahl} + 1;
            CommitExtraWorkCell(ctx(), d, spare, ExtraWorkColumn::Period, minus ? "7" : "2", none);
            CommitExtraWorkCell(ctx(), d, spare, ExtraWorkColumn::Teacher, name(EntityKind::Teachers, 1 + minus), none);
            if (!minus)
                CommitExtraWorkCell(ctx(), d, spare, ExtraWorkColumn::Class, name(EntityKind::Classes, 1), none);
            AdoptSpareExtraWorkRecord(ctx(), d);
            ToggleExtraWorkCell(ctx(), d, spare, minus ? ExtraWorkColumn::Minus : ExtraWorkColumn::Plus, none);
        }
    }
    StoreFreeText(d, 1, {"Elternabend 19 Uhr", "-bitte Aushang-", ""});
    StoreFreeText(d, 2, {"Zweiter Text"});

    const std::set<std::string> built = KindsOf(d);
    std::vector<std::string> wanted = {
        "teacher absence", "class absence mode 0", "class absence mode 1", "class absence mode 2",
        "class absence mode 3", "room absence", "exam room absence", "supervision before a break",
        "supervision in a break", "supervision after a break", "added supervision before a break",
        "added supervision before a break with substitute", "special hour", "exam supervision",
        "exam supervision with supervisor", "room change", "swap", "relocation", "substitute room",
        "second comment", "category", "type", "free comment", "extra work",
    };
    for (std::size_t k = 0; k < 16; ++k)
        wanted.push_back("comment kind " + std::to_string(k));
    std::string missing;
    for (const std::string& w : wanted)
        if (!built.count(w))
            missing += " [" + w + "]";
    EXPECT_EQ(missing, "") << "kinds the day was meant to hold";

}

// A random sequence of the planner's operations on the open record (a day or the permanent plan),
// its absences worked in as leaving their page does.
void DayRoundTrip::randomPlannerOperations()
{
    m_operations.absences(ctx(), day());
    TakeOverAbsences(ctx(), day());
    m_operations.substitutions(ctx(), day());
    m_operations.extraWork(ctx(), day());
}

// The open record saved, read from its file into a fresh record, and opened from it twice:
// the number of entries that came back different (each reported).
std::size_t DayRoundTrip::readBackDifferences()
{
    TTagesplan& d = day();
    const tdaten2& p = plan();
    const bool permanent = IsPermanentPlan(ctx(), d);
    TidyDay(ctx(), d);
    if (SaveDayPlan(ctx(), d) != 0) {
        ADD_FAILURE() << "not saved";
        return 1;
    }
    const fs::path path = ctx().Optionen.vtpfad / DayFileName(ctx(), d);
    const std::string file = testing_support::readFile(path);

    // The file read into a fresh record of the same day gives back every field.
    auto back = AllocDayPlan(ctx(), d.Plan, permanent);
    back->Datum = d.Datum;
    back->Wochentag = d.Wochentag;
    back->PlanIndex = d.PlanIndex;
    back->Phasen = d.Phasen;
    EXPECT_EQ(ParseDayFileText(ctx(), *back, file), 0u);
    EXPECT_EQ(back->EintragZahl, d.EintragZahl) << file;
    if (back->EintragZahl != d.EintragZahl)
        return 1;
    std::size_t differing = 0;
    for (std::size_t i = 1; i <= d.EintragZahl; ++i) {
        const std::string diff = EntryDifferences(d.Eintraege[i], back->entry(i), permanent, p.StundenProTag);
        EXPECT_EQ(diff, "") << FormatEntryLine(ctx(), d, i);
        differing += !diff.empty();
    }
    EXPECT_EQ(back->MehrarbeitZahl, d.MehrarbeitZahl) << file;
    if (back->MehrarbeitZahl != d.MehrarbeitZahl)
        return 1;
    for (std::size_t k = 1; k <= d.MehrarbeitZahl; ++k)
        EXPECT_EQ(ExtraWorkDifferences(d.Mehrarbeit[k], back->Mehrarbeit[k]), "") << FormatExtraWorkLine(d, k);
    EXPECT_EQ(BuildDayFileText(ctx(), *back), file);

    // Opening the day works its absences and the permanent plan in again; a day so opened,
    // saved and opened once more stays as it was.
    auto opened = readBack();
    const std::string openedText = BuildDayFileText(ctx(), *opened);
    EXPECT_TRUE(platform::writeFileAtomically(path, openedText));
    auto again = readBack();
    EXPECT_EQ(again->droppedLines, 0u);
    EXPECT_EQ(again->EintragZahl, opened->EintragZahl) << openedText;
    if (again->EintragZahl != opened->EintragZahl)
        return 1;
    for (std::size_t i = 1; i <= opened->EintragZahl; ++i) {
        const std::string diff = EntryDifferences(opened->entry(i), again->entry(i), permanent, p.StundenProTag);
        EXPECT_EQ(diff, "") << "opened again: " << FormatEntryLine(ctx(), *opened, i);
        differing += !diff.empty();
    }
    EXPECT_EQ(BuildDayFileText(ctx(), *again), openedText);
    return differing;
}

} // namespace

TEST_F(DayRoundTrip, EveryKindOfRecordTheWindowsMakeReadsBackWhole)
{
    buildEveryKind();
    if (HasFatalFailure())
        return;
    TTagesplan& d = day();
    const std::size_t periods = plan().StundenProTag;
    ASSERT_TRUE(session->SaveAll());
    const std::string file = testing_support::readFile(ctx().Optionen.vtpfad / DayFileName(ctx(), d));
    auto back = readBack();
    EXPECT_EQ(back->droppedLines, 0u);
    // The saved record as the file keeps it: its blank rows are no data.
    std::vector<std::size_t> saved;
    for (std::size_t i = 1; i <= d.EintragZahl; ++i)
        if (d.Eintraege[i].isAbsence() ? IsAbsenceEntryUsed(d, i) : IsSubstitutionEntryUsed(d, i))
            saved.push_back(i);
    ASSERT_EQ(back->EintragZahl, saved.size()) << file;
    for (std::size_t k = 0; k < saved.size(); ++k) {
        const std::string line = FormatEntryLine(ctx(), d, saved[k]);
        EXPECT_EQ(EntryDifferences(d.Eintraege[saved[k]], back->entry(k + 1), false, periods), "") << line;
    }
    ASSERT_EQ(back->MehrarbeitZahl, d.MehrarbeitZahl);
    for (std::size_t k = 1; k <= d.MehrarbeitZahl; ++k)
        EXPECT_EQ(ExtraWorkDifferences(d.Mehrarbeit[k], back->Mehrarbeit[k]), "") << FormatExtraWorkLine(d, k);
    EXPECT_EQ(back->Freitext, d.Freitext);
    EXPECT_EQ(back->Freitext2, d.Freitext2);
    EXPECT_EQ(BuildDayFileText(ctx(), *back), file);
}

// The permanent plan of the timetable, built in its grids: standing absences with their dates,
// their lessons with substitutes, comments, rooms and supervisions, rows typed into the blank
// row. Saved and read back, every entry comes back with its dates.
TEST_F(DayRoundTrip, APermanentPlanReadsBackWholeWithItsDates)
{
    ASSERT_TRUE(session->ShowPermanentPlan());
    TTagesplan& p = day();
    ASSERT_TRUE(IsPermanentPlan(ctx(), p));
    auto absence = [&](char code, const std::string& text, const char* from, const char* to) {
        const std::size_t row = blankAbsence();
        CommitAbsenceCell(ctx(), p, row, code, text, nullptr);
        CommitAbsenceCell(ctx(), p, row, 'v', from, nullptr);
        CommitAbsenceCell(ctx(), p, row, 'b', to, nullptr);
        return row;
    };
    // A supervision of a teacher's break duty comes with his absence.
    const std::size_t dutyTeacher = plan().Aufsichten[1].Lehrer;
    const std::size_t a = absence('E', name(EntityKind::Teachers, dutyTeacher), "01.12.26", "31.01.27");
    CommitAbsenceCell(ctx(), p, a, 'g', "k", nullptr);
    CommitAbsenceCell(ctx(), p, a, 'T', "Elternzeit", nullptr);
    absence('E', name(EntityKind::Teachers, teacher("Web")), "14.12.26", "18.12.26");
    const std::size_t c = absence('A', name(EntityKind::Classes, 2), "07.12.26", "15.01.27");
    CommitAbsenceCell(ctx(), p, c, 'M', "g", nullptr);
    absence('U', name(EntityKind::Rooms, 1), "01.12.26", "24.12.26");
    TakeOverAbsences(ctx(), p);

    std::vector<std::size_t> lessons = untouchedLessons();
    ASSERT_GE(lessons.size(), 8u);
    auto next = [&]() {
        lessons = untouchedLessons();
        if (lessons.empty())
            return std::size_t{0};
        used.insert(lessons.front());
        return lessons.front();
    };
    {
        const std::size_t e = next();
        putIn(e, freeTeacherFor(e));
        CommitSubstitutionCell(ctx(), p, e, 'r', name(EntityKind::Rooms, 2), ask);
        CommitSubstitutionCell(ctx(), p, e, 'Z', "Kopien im Fach", ask);
        CommitSubstitutionCell(ctx(), p, e, 'b', "20.12.26", ask);
        ApplyReasonChoice(ctx(), p, e, 'u', 2);
    }
    for (const std::size_t k : {1, 2, 4, 10, 11, 12})
        CommitSubstitutionCell(ctx(), p, next(), 'T', kCommentTexts[k], ask);
    CommitSubstitutionCell(ctx(), p, next(), 'T', "Aufgaben im Sekretariat abholen", ask);
    {
        // A room change typed into the blank row, from a slot.
        const std::size_t e = blankSubstitution();
        CommitSubstitutionCell(ctx(), p, e, 't', "Di 4", ask);
        CommitSubstitutionCell(ctx(), p, e, 'R', name(EntityKind::Rooms, 2), ask);
        CommitSubstitutionCell(ctx(), p, e, 'b', "29.01.27", ask);
        CommitSubstitutionCell(ctx(), p, e, 'v', "05.01.27", ask);
    }
    for (int withSubstitute = 0; withSubstitute < 2; ++withSubstitute) {
        const std::size_t e = blankSubstitution();
        SupervisionChoice choice(ctx(), p, e);
        ASSERT_GE(choice.duties().size(), 2u);
        ASSERT_TRUE(choice.choose(1 + withSubstitute));
        if (withSubstitute)
            putIn(e, freeTeacherFor(e));
    }

    const std::set<std::string> built = KindsOf(p);
    std::string missing;
    for (const char* w : {"teacher absence", "class absence mode 1", "room absence", "supervision before a break",
                          "added supervision before a break", "added supervision before a break with substitute",
                          "room change", "substitute room", "second comment", "category", "free comment",
                          "comment kind 4", "comment kind 10"})
        if (!built.count(w))
            missing += std::string(" [") + w + "]";
    EXPECT_EQ(missing, "") << "kinds the permanent plan was meant to hold";

    ASSERT_TRUE(session->SaveAll());
    const std::string file = testing_support::readFile(ctx().Optionen.vtpfad / DayFileName(ctx(), p));
    auto back = AllocDayPlan(ctx(), p.Plan, true);
    back->Datum = p.Datum;
    LoadDayPlan(ctx(), *back, p.PlanIndex);
    EXPECT_EQ(back->droppedLines, 0u);
    std::vector<std::size_t> saved;
    for (std::size_t i = 1; i <= p.EintragZahl; ++i)
        if (p.Eintraege[i].isAbsence() ? IsAbsenceEntryUsed(p, i) : IsSubstitutionEntryUsed(p, i))
            saved.push_back(i);
    ASSERT_EQ(back->EintragZahl, saved.size()) << file;
    for (std::size_t k = 0; k < saved.size(); ++k)
        EXPECT_EQ(EntryDifferences(p.Eintraege[saved[k]], back->entry(k + 1), true, plan().StundenProTag), "")
            << FormatEntryLine(ctx(), p, saved[k]);
    EXPECT_EQ(BuildDayFileText(ctx(), *back), file);
}

// "Alles speichern", "Beenden" and a new start: the day opens as it was saved, and "mehr.vt"
// gives back the statistics it was written from: every teacher's plus, minus and supervision
// counts of every month, an unpaid threshold typed in the statistics window, the exam
// supervisions, the classes' losses and the day's class counters.
TEST_F(DayRoundTrip, ANewStartOpensTheDayAndItsStatisticsAsSaved)
{
    buildEveryKind();
    if (HasFatalFailure())
        return;
    {
        ExtraWorkStatisticsModel model(ctx(), session->statistics(), session->statisticsFile(), day().PlanIndex,
                                       day().Datum);
        model.setBillingMode(2); // "Saldo mit Ausgleich" shows the thresholds
        model.FillBillingGrid();
        int column = -1;
        for (int c = 0; c < model.billingColumnCount(); ++c)
            if (model.headerValue(c) == kBillingThresholdColumn)
                column = c;
        ASSERT_TRUE(model.ApplyThresholdText(column, 1, "5"));
    }
    ASSERT_TRUE(session->SaveAll());
    // The break duty and the special hour the day was given belong to the school's timetable.
    ASSERT_TRUE(SavePlanFile(*day().Plan, session->planFileName()));
    const std::int32_t date = day().Datum;
    const std::size_t periods = plan().StundenProTag;
    TTagesplan saved = day();
    saved.Plan = nullptr;
    const std::string fileText = BuildDayFileText(ctx(), day());
    const TMehrarbeitsstatistik counts = session->statistics();
    session->Shutdown();
    session = std::make_unique<Dremola2Session>(subst_ui_tests::EnvironmentFor(folder.path(), date, &clock));
    session->Start();
    ASSERT_NE(session->openDay(), nullptr);
    const TTagesplan& opened = day();
    ASSERT_EQ(opened.Datum, date);

    std::vector<const TVertretungseintrag*> kept;
    for (std::size_t i = 1; i <= saved.EintragZahl; ++i) {
        const TVertretungseintrag& e = saved.Eintraege[i];
        if (e.isAbsence() ? IsAbsenceEntryUsed(saved, i) : IsSubstitutionEntryUsed(saved, i))
            kept.push_back(&e);
    }
    std::size_t openedCount = 0;
    for (std::size_t i = 1; i <= opened.EintragZahl; ++i)
        if (opened.Eintraege[i].isAbsence() ? IsAbsenceEntryUsed(opened, i) : IsSubstitutionEntryUsed(opened, i))
            ++openedCount;
    EXPECT_EQ(BuildDayFileText(ctx(), day()), fileText);
    ASSERT_EQ(openedCount, kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(EntryDifferences(*kept[k], opened.Eintraege[k + 1], false, periods), "") << "entry " << k + 1;
    ASSERT_EQ(opened.MehrarbeitZahl, saved.MehrarbeitZahl);
    for (std::size_t k = 1; k <= saved.MehrarbeitZahl; ++k)
        EXPECT_EQ(ExtraWorkDifferences(saved.Mehrarbeit[k], opened.Mehrarbeit[k]), "") << "extra work " << k;
    EXPECT_EQ(opened.Freitext, saved.Freitext);
    EXPECT_EQ(opened.Freitext2, saved.Freitext2);
    EXPECT_EQ(opened.KlassenZaehler, saved.KlassenZaehler);

    bool anyCount = false, anyExam = false;
    ExpectSameStatistics(counts, session->statistics(), anyCount, anyExam);
    EXPECT_TRUE(anyCount && anyExam) << "the day booked extra work and an exam supervision";
}

// Random days of the example school, built by random sequences of the planner's operations:
// absences of teachers, classes and rooms; substitutes, rooms, comments of every kind and free
// texts, reasons and marks on random rows; rooms changed and supervisions added in the blank
// row; rows deleted; extra work typed. Each day written to its file and read back is equal,
// and a day opened from its file (which works its absences and the permanent plan in again)
// opens the same once more after it was saved.
TEST_F(DayRoundTrip, RandomDaysBuiltByThePlannersOperationsReadBackEqual)
{
    for (int round = 0; round < 25; ++round) {
        if (round > 0) {
            ASSERT_TRUE(session->GoToDay(DayStep::Next));
        }
        SCOPED_TRACE(FormatDottedDate(day().Datum));
        randomPlannerOperations();
        if (readBackDifferences() || HasFailure())
            break;
    }
    // "mehr.vt" as saved gives back the statistics those days booked.
    ASSERT_TRUE(session->SaveAll());
    TMehrarbeitsstatistik read;
    tnewinifile file(ctx().Optionen.vtpfad / "mehr.vt");
    ASSERT_GE(LoadStatisticsMonths(ctx(), read, file), 1);
    LoadStatistics(ctx(), read, file, day().PlanIndex);
    bool anyCount = false, anyExam = false;
    ExpectSameStatistics(session->statistics(), read, anyCount, anyExam);
    EXPECT_TRUE(anyCount);
}

// The permanent plan, changed again and again by random sequences of the same operations with
// dates: saved, read back and opened twice, it comes back the same each time.
TEST_F(DayRoundTrip, RandomPermanentPlansReadBackEqual)
{
    ASSERT_TRUE(session->ShowPermanentPlan());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        randomPlannerOperations();
        if (readBackDifferences() || HasFailure())
            break;
    }
}

// Ku1 is away all Monday 18.01.27; Her's own lesson there has its room change for it, and Her
// took 5b's Bio1 lesson along into Ku1 ("zusammen mit 6c"). Working the absences in takes Ku1
// from that lesson and keeps Her's room change, which the absence still calls for, so the day
// comes out the same however often it is opened.
TEST_F(DayRoundTrip, ARoomChangeAnAbsentRoomCallsForStaysWhenTheRoomIsTakenOffASubstitution)
{
    const std::string roomChange = "33555467|Mo 4|Her|6c|Ku1|Her||Raum\xE4nderung|||||||\r\n";
    const std::string text = "-Vertretungen-\r\n"
                             "1152|1.-10. |||Ku1||||||\r\n" +
                             roomChange + "1069|Mo 4|||Bio1|Her|Ku1|zusammen mit 6c|||s|z|||\r\n"
                                          "-Mehrarbeit-\r\n";
    auto d = dayFromText(subst_ui_tests::Date(2027, 1, 18), text);
    ASSERT_EQ(d->droppedLines, 0u);
    std::string message;
    RefreshDayFromAbsences(ctx(), *d, message, false);
    EXPECT_NE(message.find("Ku1 war als Vertretungsraum eingesetzt und wurde entfernt."), std::string::npos);
    const std::string once = BuildDayFileText(ctx(), *d);
    EXPECT_NE(once.find("\r\n" + roomChange), std::string::npos) << once;
    EXPECT_NE(once.find("1069|Mo 4|||Bio1|Her||zusammen mit 6c|"), std::string::npos) << once;
    RefreshDayFromAbsences(ctx(), *d, message, false);
    EXPECT_EQ(BuildDayFileText(ctx(), *d), once);
}

// Fis is away all Wednesday 16.12.26 and was the substitute of Mei's 8d lesson in the eighth
// period, held together with his own Q12 lesson. Working the absence in makes his own lesson an
// entry to cover and takes him off Mei's; his lesson stays an entry, since his absence still
// calls for it, so the day comes out the same however often it is opened.
TEST_F(DayRoundTrip, AnAbsentSubstitutesOwnLessonStaysWhenHeIsTakenOffTheLessonHeHeldTogether)
{
    const std::string text = "-Vertretungen-\r\n"
                             "128|1.-10. |Fis|||||k|||\r\n"
                             "1069|Mi 8|Mei|8d|TH1|Fis||zusammen mit 2E2|||s|z|||\r\n"
                             "-Mehrarbeit-\r\n";
    auto d = dayFromText(subst_ui_tests::Date(2026, 12, 16), text);
    ASSERT_EQ(d->droppedLines, 0u);
    std::string message;
    RefreshDayFromAbsences(ctx(), *d, message, false);
    EXPECT_NE(message.find("Fischer wurde aus Vertretung entfernt."), std::string::npos) << message;
    const std::string once = BuildDayFileText(ctx(), *d);
    EXPECT_NE(once.find("|Mi 8|Fis|Q12|"), std::string::npos) << once;
    EXPECT_NE(once.find("1056|Mi 8|Mei|8d|TH1||"), std::string::npos) << once;
    RefreshDayFromAbsences(ctx(), *d, message, false);
    EXPECT_EQ(BuildDayFileText(ctx(), *d), once);
}

// A break duty added twice with "Aufsicht einsetzen" and the same teacher put into both, the
// second held together with the first ("hält Vertretung zusammen mit ..."): each counts as a
// supervision of his, and deleting the second row takes one back, never more.
TEST_F(DayRoundTrip, ADutyHeldTogetherWithAnotherCountsAsASupervisionUntilItGoes)
{
    auto supervisions = [&](std::size_t t) {
        const TMehrarbeitsstatistik& st = session->statistics();
        const std::size_t row = ctx().Stundenplaene[day().PlanIndex].Lehrerzeilen[t];
        return int{st.Lehrer[row].Aufsichten[0]};
    };
    std::vector<std::size_t> rows;
    for (int k = 0; k < 2; ++k) {
        const std::size_t e = blankSubstitution();
        SupervisionChoice choice(ctx(), day(), e);
        ASSERT_FALSE(choice.duties().empty());
        ASSERT_TRUE(choice.choose(1));
        rows.push_back(e);
    }
    const std::size_t t = freeTeacherFor(rows[0]);
    ASSERT_NE(t, 0u);
    const int before = supervisions(t);
    putIn(rows[0], t);
    ask.prefer = "zusammen mit";
    putIn(rows[1], t);
    ask.prefer.clear();
    const TVertretungseintrag& second = day().Eintraege[rows[1]];
    ASSERT_EQ(second.Vertreter, t) << FormatEntryLine(ctx(), day(), rows[1]);
    EXPECT_EQ(second.kind(), EntryKind::ZusammenMit);
    EXPECT_EQ(supervisions(t), before + 2);
    ASSERT_TRUE(PrepareRowDeletion(ctx(), day(), rows[1]).refusal.empty());
    DeleteDayRow(ctx(), day(), rows[1]);
    EXPECT_EQ(supervisions(t), before + 1);
}

// "statt " typed as the comment of a room change (Sho gives his own 10b lesson in Ch1, Thursday
// 17.12.26): the lesson held instead is never the entry's own lesson. Either another lesson of
// Sho with 10b is moved here, or the planner is told "Stattstunde nicht möglich!"; a lesson moved
// onto itself would be dropped as a move without counterpart the next time the day is opened.
TEST_F(DayRoundTrip, StattNeverMovesALessonOntoItself)
{
    auto d = dayFromText(subst_ui_tests::Date(2026, 12, 17),
                         "-Vertretungen-\r\n1067|Do 9|Sho|10b|Ch1|Sho||Raum\xE4nderung|||||||\r\n-Mehrarbeit-\r\n");
    ASSERT_EQ(d->EintragZahl, 1u);
    std::string warned;
    dialogs.otherwise(
        [&](const platform::Message& m) {
            warned += m.text;
            return platform::Button::Ok;
        },
        [](const platform::ModalRequest&) { return 0; });
    CommitSubstitutionCell(ctx(), *d, 1, 'T', "statt ", ask);
    const TVertretungseintrag& e = d->Eintraege[1];
    const std::string line = FormatEntryLine(ctx(), *d, 1);
    if (e.kind() == EntryKind::Statt) {
        EXPECT_NE(e.VerlegtVon, e.Slot) << line; // offset 0, own slot
        EXPECT_EQ(e.VerlegtNach, 0u) << line;
    } else {
        EXPECT_NE(warned.find("Stattstunde nicht m\xF6glich!"), std::string::npos) << line << " " << warned;
    }
}

// A lesson held instead ("statt "): its substitute's later lesson with the class is moved here.
// Another, free teacher typed as the substitute takes the place; the moved lesson goes back
// where it was, so no move is left without its other half, and opening the day (which drops
// such halves) finds nothing to change.
TEST_F(DayRoundTrip, ANewSubstituteOfALessonHeldInsteadSendsTheMovedLessonBack)
{
    TTagesplan& d = day();
    subst_ui_tests::InsteadCase found;
    const std::size_t e = ArrangeInsteadCase(ctx(), d, found);
    ASSERT_NE(e, 0u) << "an instead lesson";
    putIn(e, found.substitute);
    CommitSubstitutionCell(ctx(), d, e, 'T', "statt ", ask);
    ASSERT_EQ(d.Eintraege[e].kind(), EntryKind::Statt) << FormatEntryLine(ctx(), d, e);
    const std::uint16_t from = d.Eintraege[e].VerlegtVon;
    ASSERT_NE(from, 0u);
    // The moves to here on the day the lesson comes from, each with its other half.
    std::int32_t fromDate = d.Datum;
    ShiftDateBySchoolDays(ctx(), *d.Plan, fromDate, from);
    auto movesFrom = [&](bool& orphan) {
        DayHandle source = GetDayPlan(ctx(), fromDate);
        std::size_t moves = 0;
        for (std::size_t i = 1; source && i <= source->EintragZahl; ++i) {
            const TVertretungseintrag& x = source->Eintraege[i];
            if (!x.isAbsence() && x.VerlegtNach && x.Slot == (from & 0xFF)) {
                ++moves;
                orphan = orphan || !HasRelocationCounterpart(ctx(), *source, i);
            }
        }
        return moves;
    };
    bool orphan = false;
    ASSERT_EQ(movesFrom(orphan), 1u);
    ASSERT_FALSE(orphan);

    substitutes.insert(found.substitute);
    const std::size_t other = freeTeacherFor(e);
    ASSERT_NE(other, 0u);
    putIn(e, other);
    ASSERT_EQ(d.Eintraege[e].Vertreter, other) << FormatEntryLine(ctx(), d, e);
    EXPECT_NE(d.Eintraege[e].kind(), EntryKind::Statt) << FormatEntryLine(ctx(), d, e);
    EXPECT_EQ(d.Eintraege[e].VerlegtVon, 0u) << FormatEntryLine(ctx(), d, e);
    EXPECT_EQ(movesFrom(orphan), 0u);
    EXPECT_FALSE(orphan);
}

// A teacher put in for Bau's lesson with "wird in Klasse ... vertreten" gives his own lesson of
// that period away, which becomes an entry to cover. Another teacher then put in through the
// conflict dialog takes his place: Web, away himself, with "soll die Vertretung dennoch
// halten.", or a teacher who covers that given-away lesson, with "wird aus der Vertretung ...
// entfernt.". The first has his own lesson back: no entry stays for it that no absence calls
// for (the next opening would drop it, and the minus hour it costs him).
TEST_F(DayRoundTrip, ASubstituteReplacedThroughTheConflictDialogHasHisOwnLessonBack)
{
    TTagesplan& d = day();
    auto strays = [&] {
        std::string found;
        for (std::size_t i = 1; i <= d.EintragZahl; ++i)
            if (!d.Eintraege[i].isAbsence() && d.Eintraege[i].has(EntryFlag::TeacherAbsent) &&
                GetDayAbsenceCause(ctx(), d, i) == 0)
                found += FormatEntryLine(ctx(), d, i) + "\n";
        return found;
    };
    for (const char* second : {"dennoch", "entfernt"}) {
        SCOPED_TRACE(second);
        // Bau's lesson and a present teacher giving a lesson of his own then.
        std::size_t lesson = 0, first = 0;
        for (const std::size_t e : untouchedLessons()) {
            if (d.Eintraege[e].Lehrer != teacher("Bau"))
                continue;
            for (std::size_t t = 1; t <= plan().LehrerZahl && !first; ++t)
                if (plan().teacher(t) && !subst_ui_tests::HasAbsence(d, t) && !substitutes.count(t) &&
                    plan().teacher(t)->Plan[d.Eintraege[e].Slot] > 0)
                    first = t;
            if (first) {
                lesson = e;
                break;
            }
        }
        ASSERT_NE(lesson, 0u);
        used.insert(lesson);
        substitutes.insert(first);
        const std::size_t before = d.EintragZahl;
        ask.prefer = "vertreten.";
        putIn(lesson, first);
        ASSERT_EQ(d.Eintraege[lesson].Vertreter, first) << FormatEntryLine(ctx(), d, lesson);
        ASSERT_EQ(d.EintragZahl, before + 1) << "his own lesson to cover";
        std::size_t other = teacher("Web");
        if (std::string(second) == "entfernt") {
            const std::size_t own = d.EintragZahl;
            other = freeTeacherFor(own);
            ASSERT_NE(other, 0u);
            putIn(own, other);
            ASSERT_EQ(d.Eintraege[own].Vertreter, other) << FormatEntryLine(ctx(), d, own);
        }
        ask.prefer = second;
        putIn(lesson, other);
        ask.prefer.clear();
        EXPECT_EQ(d.Eintraege[lesson].Vertreter, other) << FormatEntryLine(ctx(), d, lesson);
        EXPECT_EQ(strays(), "");
    }
}
