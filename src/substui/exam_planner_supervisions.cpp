/*
 * Every supervisor position is held twice: as a role cell Aufsichten[period][position] of the exam
 * room, and as a supervision entry in the day record of the date. The code here reads both to
 * build the grid, lists and week plans, and its edits have to keep both in step. The two are
 * linked by a pattern of room, slot and position, so a period is first turned into a slot of that
 * day's own timetable. Typed cells and the moves of one teacher end in enterTeacher, while the
 * course leader command and the proposals write entries themselves. Entry numbers start at 1, 0
 * means none, and a number may be out of date once a teacher was taken out or an entry added.
 */
#include "substui/exam_planner_model.h"

#include "substui/exam_planner_model_parts.h"

#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/exam_days.h"
#include "substdata/day_lessons.h"
#include "substdata/slot_status.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_assignment.h"
#include "substui/day_grids_model.h"
#include "substui/exam_positions.h"

#include <algorithm>
#include <optional>

namespace korva {

namespace {

// The special hour the teacher's plan holds in the slot when it is one to be substituted, else 0.
std::size_t specialHourToSubstitute(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                    std::size_t slot)
{
    // The lookup gives a positive number for a lesson and a negative one for a special hour. Sets
    // are 1-based while special hours count from 0, so a result of -3 means special hour 3 and is
    // tested as member 4.
    const int u = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    return u < 0 && info && IsSetMember(static_cast<std::size_t>(-u) + 1, info->Listen[ListSet::Sonderstunden])
               ? static_cast<std::size_t>(-u)
               : 0;
}

// The course leader command neither fills nor adds positions above this one.
constexpr std::size_t kMaxPositionsByCommand = 9;

// 0 means the position is not needed in the period; a cell that is set but has no Assigned bit
// still waits for a teacher.
bool isOpen(std::int16_t cell) { return cell != 0 && !(cell & ExamPosition::Assigned); }

// Taking a supervisor out never meets a conflict.
struct NullSubstituteAsk final : SubstituteAsk {
    // RemoveSupervision enters teacher 0, for which enterTeacher takes status 0 without asking, so
    // this answer is not used there.
    int chooseConflictSolution(const TeacherConflict&) override { return 0; }
};

} // namespace

// The rows of the grid: the exam periods of the shown day, or with all days shown every period
// that at least one exam day uses.
std::vector<std::size_t> ExamPlannerModel::GridPeriods() const
{
    // Bit p stands for period p and bit 0 is not read. A mask of 12 (binary 1100) gives periods 2
    // and 3; the masks of several days are joined by OR.
    std::uint32_t mask = 0;
    if (const TPruefungstag* d = examDay(m_day))
        mask = static_cast<std::uint32_t>(d->Pruefungsstunden);
    else
        for (const auto& d2 : m_plan->Tage)
            mask |= static_cast<std::uint32_t>(d2->Pruefungsstunden);
    std::vector<std::size_t> periods;
    for (std::size_t p = 1; p <= kExamPeriods; ++p)
        if (mask >> p & 1u)
            periods.push_back(p);
    return periods;
}

// Columns run day by day, then room by room, then position by position. The room choice counts
// only while a single day is shown.
std::vector<ExamGridColumn> ExamPlannerModel::GridColumns() const
{
    std::vector<ExamGridColumn> columns;
    auto addDay = [&](std::size_t day, std::size_t onlyExam) {
        const TPruefungstag* d = examDay(day);
        const tdaten2* t = timetableOfDay(day);
        // A date on a weekday the timetable does not have, such as a Saturday in a five-day plan,
        // gets no columns, because it has no slots to supervise.
        if (!d || !t || DayOfWeek(d->Datum) > t->TageZahl)
            return;
        for (std::size_t e = 1; e <= d->Pruefungen.size(); ++e) {
            if (onlyExam != 0 && e != onlyExam)
                continue;
            // The clamp keeps the column's position within the second index of Aufsichten, which
            // Cell and the edit methods check against the same limit.
            const int positions = std::clamp(d->Pruefungen[e - 1]->Aufsichtszahl, 0, static_cast<int>(kExamPositions));
            for (int k = 1; k <= positions; ++k)
                columns.push_back({day, e, static_cast<std::size_t>(k)});
        }
    };
    if (m_day != 0)
        addDay(m_day, m_exam);
    else
        for (std::size_t day = 1; day <= m_plan->Tage.size(); ++day)
            addDay(day, 0);
    return columns;
}

// Joins the two records of a position: whether it is needed and in which role comes from the cell,
// who supervises comes from the day record's entry. A column or period out of range gives an empty
// text.
ExamGridCell ExamPlannerModel::Cell(const ExamGridColumn& column, std::size_t period) const
{
    ExamGridCell cell;
    const TPruefungstag* d = examDay(column.day);
    const tdaten2* t = timetableOfDay(column.day);
    if (!d || !t || column.exam < 1 || column.exam > d->Pruefungen.size() || period < 1 || period > kExamPeriods ||
        column.position < 1 || column.position > kExamPositions)
        return cell;
    const TPruefungseintrag& exam = *d->Pruefungen[column.exam - 1];
    const std::int16_t value = exam.Aufsichten[period][column.position];
    // The short names of two special hours serve as marks: number 1 for a position not needed,
    // number 0 for one still open. CommitCell understands the same texts when they are typed back.
    if (value == 0) {
        cell.text = t->Sonderstunden[1].Kuerzel.str();
        cell.look = ExamCellLook::NotNeeded;
        return cell;
    }
    // From here the cell counts as open, and it stays so if the record, the slot, the entry or the
    // teacher in it is not found.
    cell.text = t->Sonderstunden[0].Kuerzel.str();
    DayHandle h = GetDayPlan(m_ctx, d->Datum);
    const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), period);
    if (!h || slot == 0)
        return cell;
    const std::size_t i = FindEntryByPattern(*h, ExamPositionPattern(m_ctx, exam, slot, column.position));
    if (i == 0)
        return cell;
    const std::uint16_t teacher = h->Eintraege[i].Vertreter;
    // The teacher number in the entry is looked up in the timetable of this exam day. The course
    // leader role is tested first, so it wins if a cell carries both roles.
    if (const TLehrer* l = teacher ? t->teacher(teacher) : nullptr) {
        cell.text = l->Kuerzel.str();
        cell.look = (value & ExamPosition::OwnTeacher)       ? ExamCellLook::CourseLeader
                    : (value & ExamPosition::SubjectTeacher) ? ExamCellLook::SubjectTeacher
                                                             : ExamCellLook::Teacher;
    }
    return cell;
}

// The common way into one position. A teacher above 0 is put in, 0 leaves the position without a
// supervisor, and a negative number makes it not needed in this period. Positions out of range, a
// missing record or a period without a slot change nothing.
void ExamPlannerModel::enterTeacher(std::size_t day, std::size_t e, std::size_t period, std::size_t position,
                                    int teacher, SubstituteAsk& ask)
{
    TPruefungstag* d = examDay(day);
    const tdaten2* t = timetableOfDay(day);
    if (!d || !t || e < 1 || e > d->Pruefungen.size() || period < 1 || period > kExamPeriods || position < 1 ||
        position > kExamPositions)
        return;
    TPruefungseintrag& exam = *d->Pruefungen[e - 1];
    DayHandle h = GetDayPlan(m_ctx, d->Datum);
    const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), period);
    if (!h || slot == 0)
        return;
    TTagesplan& record = *h;
    std::size_t i = FindEntryByPattern(record, ExamPositionPattern(m_ctx, exam, slot, position));
    // Every negative number has the same effect here. The teacher is taken out before the entry is
    // deleted, and that call may already drop the entry and set i to 0, hence the second test.
    if (teacher < 0) {
        if (i != 0) {
            RemoveSubstituteTeacher(m_ctx, record, i, true);
            if (i != 0)
                DeleteDayEntry(m_ctx, record, i);
        }
        exam.Aufsichten[period][position] = 0;
        h.markChanged();
        return;
    }
    // A position may have no entry yet, for example after it was deleted for the period. It is
    // created and searched again to learn its number; if it still is not there, the cell stays
    // untouched.
    if (i == 0) {
        AddSubstitutionEntry(m_ctx, record, ExamPositionEntry(m_ctx, *d, exam, slot, period, position));
        i = FindEntryByPattern(record, ExamPositionPattern(m_ctx, exam, slot, position));
        if (i == 0)
            return;
    }
    // If the wanted teacher already stands in the entry, nothing is reassigned and only the role
    // below is worked out again.
    if (record.Eintraege[i].Vertreter != teacher) {
        std::size_t other = 0;
        const int status =
            teacher ? GetTeacherStatusForEntry(m_ctx, record, GetEntryTimeGrid(record, i), i, other,
                                               static_cast<std::size_t>(teacher))
                    : 0;
        // With these results the teacher goes in directly; for any other the conflict is described
        // and ask decides how it is solved. Teacher 0 always has status 0, so clearing a position
        // never asks.
        if (status == 0 || status == 1 || status == 6 || status == 14) {
            RemoveSubstituteTeacher(m_ctx, record, i, true);
            // Taking out the former supervisor may have removed the entry; then there is nothing
            // to put the new teacher into.
            if (i != 0 && teacher != 0)
                PutInSubstitute(m_ctx, record, i, static_cast<std::size_t>(teacher));
        } else {
            const TeacherConflict conflict = BuildTeacherConflict(m_ctx, record, i, static_cast<std::size_t>(teacher));
            ApplyTeacherConflictChoice(m_ctx, record, conflict, ask.chooseConflictSolution(conflict));
        }
    }
    // The entry is searched again because the steps above can move or remove it. The role is taken
    // from whoever stands in the entry now, not from the teacher asked for, so the cell also fits
    // when the conflict choice did not place him.
    i = FindEntryByPattern(record, ExamPositionPattern(m_ctx, exam, slot, position));
    const int now = i != 0 ? record.Eintraege[i].Vertreter : 0;
    exam.Aufsichten[period][position] =
        static_cast<std::int16_t>(GetExamTeacherRole(*t, exam.Lehrer, exam.Faecher, now));
    h.markChanged();
}

// Turns the typed text into the number enterTeacher expects. Teachers are searched before special
// hours, so a short name used by both means the teacher.
void ExamPlannerModel::CommitCell(const ExamGridColumn& column, std::size_t period, const std::string& text,
                                  SubstituteAsk& ask)
{
    const tdaten2* t = timetableOfDay(column.day);
    if (!t)
        return;
    // Blanks are cut from the typed text and from the special hours' short names alike, so "----"
    // also finds " ----".
    const std::string typed = exam_planner::trimmed(text);
    int value = typed.empty() ? 0 : FindEntityByShortName(*t, EntityKind::Teachers, typed);
    if (value == 0 && !typed.empty())
        for (std::size_t s = 0; s <= kMaxSonderstunden; ++s)
            if (!t->Sonderstunden[s].Kuerzel.empty() && exam_planner::trimmed(t->Sonderstunden[s].Kuerzel.str()) == typed) {
                // Special hour 1 gives -1, which deletes the position for the period. Special hour
                // 0 gives 0 and so only clears the supervisor, just like an empty or unknown text.
                value = -static_cast<int>(s);
                break;
            }
    enterTeacher(column.day, column.exam, period, column.position, value, ask);
}

bool ExamPlannerModel::ReopenCell(const ExamGridColumn& column, std::size_t period)
{
    TPruefungstag* d = examDay(column.day);
    if (!d || column.exam < 1 || column.exam > d->Pruefungen.size() || period < 1 || period > kExamPeriods ||
        column.position < 1 || column.position > kExamPositions)
        return false;
    // The cell must be set before the next call, which brings the day record into line with the
    // plan.
    d->Pruefungen[column.exam - 1]->Aufsichten[period][column.position] = ExamPosition::Exists;
    ApplyExamDayToDayPlan(m_ctx, *m_plan, d->Datum, nullptr);
    return true;
}

// Two outcomes share the empty handle: with an empty error the cell is not needed or has no entry,
// with a text in error the saving failed.
DayHandle ExamPlannerModel::EntryOfCell(const ExamGridColumn& column, std::size_t period, std::size_t& entry,
                                        std::string& error)
{
    entry = 0;
    error.clear();
    const TPruefungstag* d = examDay(column.day);
    const tdaten2* t = timetableOfDay(column.day);
    if (!d || !t || column.exam < 1 || column.exam > d->Pruefungen.size() || period < 1 || period > kExamPeriods ||
        column.position < 1 || column.position > kExamPositions)
        return {};
    const TPruefungseintrag& exam = *d->Pruefungen[column.exam - 1];
    // Tested before saving, so that a cell that is not needed does not cause the file to be
    // written.
    if (exam.Aufsichten[period][column.position] == 0)
        return {};
    if (!Save(error))
        return {};
    DayHandle h = GetDayPlan(m_ctx, d->Datum);
    const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), period);
    if (!h || slot == 0)
        return {};
    entry = FindEntryByPattern(*h, ExamPositionPattern(m_ctx, exam, slot, column.position));
    if (entry == 0)
        return {};
    return h;
}

// The counterpart of EntryOfCell: once the choice has changed the entry, the role in the plan is
// worked out from it again. Without this call the grid would show the new teacher with the old
// role.
void ExamPlannerModel::TakeCellTeacherFromEntry(const ExamGridColumn& column, std::size_t period)
{
    TPruefungstag* d = examDay(column.day);
    const tdaten2* t = timetableOfDay(column.day);
    if (!d || !t || column.exam < 1 || column.exam > d->Pruefungen.size() || period < 1 || period > kExamPeriods ||
        column.position < 1 || column.position > kExamPositions)
        return;
    TPruefungseintrag& exam = *d->Pruefungen[column.exam - 1];
    DayHandle h = GetDayPlan(m_ctx, d->Datum);
    const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), period);
    // A cell of 0 is left alone, since writing a role into it would make a position needed that
    // was marked as not needed.
    if (!h || slot == 0 || exam.Aufsichten[period][column.position] == 0)
        return;
    const std::size_t i = FindEntryByPattern(*h, ExamPositionPattern(m_ctx, exam, slot, column.position));
    // Without an entry the position counts as having no teacher.
    const int now = i != 0 ? h->Eintraege[i].Vertreter : 0;
    exam.Aufsichten[period][column.position] =
        static_cast<std::int16_t>(GetExamTeacherRole(*t, exam.Lehrer, exam.Faecher, now));
    h.markChanged();
}

// Gives the role word followed by the subjects that are both examined in the room and taught by
// the supervisor, for instance "Fachlehrkraft M Ph". Cells with neither of the two roles give no
// hint.
std::string ExamPlannerModel::CellHint(const ExamGridColumn& column, std::size_t period) const
{
    const TPruefungstag* d = examDay(column.day);
    const tdaten2* t = timetableOfDay(column.day);
    if (!d || !t || column.exam < 1 || column.exam > d->Pruefungen.size() || period < 1 || period > kExamPeriods ||
        column.position < 1 || column.position > kExamPositions)
        return {};
    const TPruefungseintrag& exam = *d->Pruefungen[column.exam - 1];
    const std::int16_t value = exam.Aufsichten[period][column.position];
    if (!(value & (ExamPosition::OwnTeacher | ExamPosition::SubjectTeacher)))
        return {};
    // The number is found by way of the short name Cell shows, which comes from the same
    // timetable, so it fits the subject test below.
    const std::size_t teacher = FindEntityByShortName(*t, EntityKind::Teachers, Cell(column, period).text);
    std::string hint = (value & ExamPosition::OwnTeacher) ? "Kursleiter/in" : "Fachlehrkraft";
    for (std::size_t f = 1; f <= t->FaecherZahl; ++f)
        if (IsSetMember(f, exam.Faecher) && DoesTeacherTeachSubject(*t, teacher, f))
            hint += " " + t->subject(f)->Kuerzel.str();
    return hint;
}

// Works in two passes per room. The first gives each existing position an entry and strikes out
// leaders who already supervise; the second puts each remaining leader into the next position not
// held by a leader, which may replace an ordinary supervisor or add a position. What a leader does
// in the slot decides whether and how he is freed first.
std::vector<std::string> ExamPlannerModel::CourseLeadersInPeriod(std::size_t period, bool& grown)
{
    std::vector<std::string> texts;
    grown = false;
    TPruefungstag* d = examDay(m_day);
    const tdaten2* t = timetableOfDay(m_day);
    if (!d || !t || period < 1 || period > kExamPeriods)
        return texts;
    const std::size_t weekday = static_cast<std::size_t>(DayOfWeek(d->Datum));
    const std::size_t slot = t->slotAt(weekday, period);
    if (slot == 0)
        return texts;
    // The messages name a teacher by his full name, or by the short name when no full name is
    // entered.
    auto longName = [&](std::size_t teacher) {
        const TLehrer* l = t->teacher(teacher);
        return l ? (l->Name.empty() ? l->Kuerzel.str() : l->Name.str()) : std::string();
    };
    for (std::size_t e = 1; e <= d->Pruefungen.size(); ++e) {
        // Room 0 stands for all rooms of the day, otherwise only the chosen one is handled.
        if (m_exam != 0 && e != m_exam)
            continue;
        TPruefungseintrag& exam = *d->Pruefungen[e - 1];
        DayHandle h = GetDayPlan(m_ctx, d->Datum);
        if (!h)
            return texts;
        TTagesplan& record = *h;
        // Entry numbers are not kept between steps: each use searches by position again, because
        // adding and removing entries shifts them.
        auto entryOf = [&](std::size_t k, bool create) {
            std::size_t i = FindEntryByPattern(record, ExamPositionPattern(m_ctx, exam, slot, k));
            if (i == 0 && create) {
                AddSubstitutionEntry(m_ctx, record, ExamPositionEntry(m_ctx, *d, exam, slot, period, k));
                i = FindEntryByPattern(record, ExamPositionPattern(m_ctx, exam, slot, k));
            }
            return i;
        };
        // The entry of the duty a teacher leaves for the supervision, found or appended: it names
        // him as absent and loses him as its substitute.
        auto leftDuty = [&](std::size_t teacher, const TVertretungseintrag& fresh, auto matches) -> std::size_t {
            // An existing entry for the same duty is reused, so the duty does not appear twice in
            // the record. If the teacher himself was its substitute he is taken out, as he cannot
            // do both.
            for (std::size_t j = 1; j <= record.EintragZahl; ++j) {
                if (!matches(record.Eintraege[j]))
                    continue;
                std::size_t at = j;
                if (record.Eintraege[at].Vertreter == teacher)
                    RemoveSubstituteTeacher(m_ctx, record, at, true);
                // The flags are added to those already set, so marks the entry had before are
                // kept. If the removal took the entry away, 0 is returned.
                if (at != 0)
                    record.Eintraege[at].Flags |= fresh.Flags;
                return at;
            }
            // A new entry is appended at the end, so its number is the new entry count.
            return AddSubstitutionEntry(m_ctx, record, fresh) ? record.EintragZahl : 0;
        };
        std::vector<std::size_t> leaders;
        for (std::size_t l = 1; l <= t->LehrerZahl; ++l)
            if (IsSetMember(l, exam.Lehrer))
                leaders.push_back(l);
        // All existing positions up to the ninth become needed in this period, even those marked
        // as not needed before.
        for (int k = 1; k <= std::min(exam.Aufsichtszahl, static_cast<int>(kMaxPositionsByCommand)); ++k) {
            const auto position = static_cast<std::size_t>(k);
            const std::size_t i = entryOf(position, true);
            if (exam.Aufsichten[period][position] == 0)
                exam.Aufsichten[period][position] = ExamPosition::Exists;
            // A leader who already supervises in this room and period needs no second position.
            if (i != 0)
                std::erase(leaders, static_cast<std::size_t>(record.Eintraege[i].Vertreter));
        }
        // k is not reset between leaders, so each search goes on behind the last position. With
        // two positions, the first held by a leader and the second by another teacher, the next
        // leader takes position 2 and the one after him position 3, which is added.
        std::size_t k = 0;
        for (std::size_t teacher : leaders) {
            // The next position that no course leader holds.
            for (++k; k <= kMaxPositionsByCommand; ++k) {
                const std::size_t i = entryOf(k, false);
                const std::uint16_t holder = i ? record.Eintraege[i].Vertreter : 0;
                if (holder == 0 || !IsSetMember(holder, exam.Lehrer))
                    break;
            }
            // When no position up to the ninth is left, the remaining leaders of this room are not
            // placed.
            if (k > kMaxPositionsByCommand)
                break;
            // The room has to grow before the entry is created. The new position is marked as
            // needed for this period, and grown tells the caller that the grid has more columns.
            if (static_cast<int>(k) > exam.Aufsichtszahl) {
                setPositions(*d, exam, static_cast<int>(k));
                exam.Aufsichten[period][k] = ExamPosition::Exists;
                grown = true;
            }
            std::size_t i = entryOf(k, true);
            if (i == 0)
                continue;
            // The ordinary supervisor has to leave the entry before the leader can be put in.
            if (record.Eintraege[i].Vertreter != 0)
                RemoveSubstituteTeacher(m_ctx, record, i, true);
            if (i == 0)
                continue;
            std::size_t other = 0;
            // The status tells what the leader does in this slot; other receives the entry that
            // keeps him busy, if there is one.
            const int status = GetTeacherStatusForEntry(m_ctx, record, GetEntryTimeGrid(record, i), i, other, teacher);
            bool place = true;
            // A copy is kept because the cases below may remove or append entries, after which i
            // could point to another one. It is used to find the position's entry again before the
            // leader is put in.
            const TVertretungseintrag wanted = record.Eintraege[i];
            switch (status) {
            case TeacherStatus::Substitutes:
            case TeacherStatus::SubstitutesDuty:
            case TeacherStatus::ExamSupervision:
                // The literals are split after \xFC because a hex escape swallows every hex digit
                // that follows, and the f of the next part is one.
                texts.push_back(longName(teacher) + (status == TeacherStatus::ExamSupervision
                                                         ? " wird aus anderer Pr\xFC" "fungsaufsicht entfernt."
                                                         : " wird aus einer Vertretung entfernt."));
                // He is taken out of the other entry first, so that he does not stand in two
                // entries for the same time.
                if (other != 0)
                    RemoveSubstituteTeacher(m_ctx, record, other, true);
                break;
            case TeacherStatus::Teaches: {
                // His lesson in the slot becomes one to be substituted.
                TVertretungseintrag a;
                ResetDayEntry(m_ctx, a);
                a.Slot = static_cast<std::uint16_t>(slot);
                a.Lehrer = static_cast<std::uint16_t>(teacher);
                const int unit = FindTeacherLessonInSlot(m_ctx, record, teacher, slot);
                // Only a positive number is a lesson unit. Otherwise the entry names just teacher
                // and slot, without unit, class or subject.
                if (const TEinheit* u = unit > 0 ? t->unit(static_cast<std::size_t>(unit)) : nullptr) {
                    a.Einheit = static_cast<std::uint16_t>(unit);
                    a.Klasse = u->Klasse;
                    a.Fach = u->Fach;
                }
                // Planned room and substitution room are set alike, so the lesson stays in its
                // room while someone else teaches it.
                if (const int room = GetTeacherRoom(*t, teacher, slot, 1); room > 0) {
                    a.Raum = static_cast<std::uint16_t>(room);
                    a.Vertretungsraum = a.Raum;
                }
                a.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
                // An entry fits if it concerns this teacher in this slot and is neither an absence
                // nor an exam entry.
                leftDuty(teacher, a, [&](const TVertretungseintrag& o) {
                    return !o.isAbsence() && !o.has(EntryFlag::Exam) && o.Slot == slot && o.Lehrer == teacher;
                });
                texts.push_back(longName(teacher) + " muss im Unterricht vertreten werden.");
                break;
            }
            case TeacherStatus::CallableSpecialHour:
            case TeacherStatus::SpecialHour:
            case TeacherStatus::SpecialHourToSubstitute: {
                // A special hour that is itself substituted is left to a substitute; any other
                // special hour gives way to the supervision.
                const std::size_t hour = specialHourToSubstitute(m_ctx, record, teacher, slot);
                // No entry is needed for a special hour that is not substituted, and the leader is
                // still placed.
                if (hour == 0)
                    break;
                TVertretungseintrag a;
                ResetDayEntry(m_ctx, a);
                a.Slot = static_cast<std::uint16_t>(slot);
                a.Lehrer = static_cast<std::uint16_t>(teacher);
                // In an entry for a special hour, Klasse holds the number of the special hour
                // instead of a class.
                a.Klasse = static_cast<std::uint16_t>(hour);
                a.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent | EntryFlag::SpecialHour;
                // An entry with Klasse 0 is accepted too, as one that does not yet say which
                // special hour it means.
                const std::size_t at = leftDuty(teacher, a, [&](const TVertretungseintrag& o) {
                    return !o.isAbsence() && o.has(EntryFlag::SpecialHour) && o.Slot == slot && o.Lehrer == teacher &&
                           (o.Klasse == 0 || o.Klasse == hour);
                });
                if (at == 0) {
                    place = false;
                    break;
                }
                // Fills in the number for a reused entry that had 0; in a new entry it is already
                // set.
                record.Eintraege[at].Klasse = static_cast<std::uint16_t>(hour);
                const TSonderstunde& h = t->Sonderstunden[hour];
                texts.push_back(longName(teacher) + " muss in " + (h.Name.empty() ? h.Kuerzel.str() : h.Name.str()) +
                                " vertreten werden.");
                break;
            }
            case TeacherStatus::OwnDuty: {
                // His break duty next to the period, when the supervision takes in that break.
                const TVertretungseintrag& x = record.Eintraege[i];
                // The break before the period is looked at first, the one after it only if no duty
                // was found there. Each is looked at only when the supervision entry has the flag
                // belonging to it.
                std::size_t duty = 0;
                if (x.has(EntryFlag::BreakBeforeExcluded))
                    duty = FindTeacherSupervision(*t, teacher, slot, kAufsichtVor);
                if (duty == 0 && x.has(EntryFlag::BreakAfterExcluded))
                    duty = FindTeacherSupervision(*t, teacher, slot, kAufsichtNach);
                std::size_t at = 0;
                if (duty != 0) {
                    TVertretungseintrag a;
                    ResetDayEntry(m_ctx, a);
                    // The entry belongs to the slot of the break duty, not to that of the exam
                    // period, and its Klasse holds the number of the duty.
                    a.Slot = t->Aufsichten[duty].Slot;
                    a.Lehrer = static_cast<std::uint16_t>(teacher);
                    a.Klasse = static_cast<std::uint16_t>(duty);
                    a.Flags = EntryFlag::Supervision | EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
                    at = leftDuty(teacher, a, [&](const TVertretungseintrag& o) {
                        return !o.isAbsence() && o.has(EntryFlag::Supervision) && o.Lehrer == teacher &&
                               o.Klasse == duty;
                    });
                }
                // Without an entry for his duty he stays on it.
                if (at == 0) {
                    place = false;
                    break;
                }
                texts.push_back(longName(teacher) + " muss in einer Aufsicht vertreten werden.");
                break;
            }
            case TeacherStatus::Absent:
                place = false;
                break;
            // Any other status needs no preparation, and the leader is put in directly.
            default:
                break;
            }
            if (!place)
                continue;
            // Finds the position's entry by the copy taken before. If that fails it is searched by
            // its position, and created anew if need be.
            i = FindMatchingEntry(record, wanted);
            if (i == 0)
                i = entryOf(k, true);
            if (i == 0)
                continue;
            // Entry and cell are written one after the other, so that the grid shows the leader
            // with his role at once.
            PutInSubstitute(m_ctx, record, i, teacher);
            exam.Aufsichten[period][k] = static_cast<std::int16_t>(
                GetExamTeacherRole(*t, exam.Lehrer, exam.Faecher, static_cast<int>(teacher)));
        }
        h.markChanged();
    }
    // All lines go into one text, each ended by a line break, so the caller gets either a single
    // message for the whole command or none.
    std::string joined;
    for (const std::string& line : texts)
        joined += line + "\r\n";
    return joined.empty() ? std::vector<std::string>{} : std::vector<std::string>{joined};
}

// The choice of teachers is left to AssignExamSupervisor, called once per room; this method
// collects the warnings over all rooms and reports them together.
std::vector<std::string> ExamPlannerModel::AssignSubjectTeachers(std::size_t period)
{
    std::vector<std::string> texts;
    TPruefungstag* d = examDay(m_day);
    if (!d)
        return texts;
    SubstitutionWarnings warnings;
    bool missing = false;
    for (std::size_t e = 1; e <= d->Pruefungen.size(); ++e) {
        if (m_exam != 0 && e != m_exam)
            continue;
        bool changed = false;
        // One room without a fitting teacher is enough for the closing message, but the other
        // rooms are still handled.
        if (!AssignExamSupervisor(m_ctx, *m_plan, m_day, e, changed, warnings, period, m_random))
            missing = true;
    }
    // Runs once after all rooms, so that it sees every assignment made above.
    RefreshExamSupervisors(m_ctx, *m_plan, d->Datum);
    for (const std::string* w : {&warnings.NoLessonBefore, &warnings.AwayDayBefore, &warnings.FreeBeforeAfternoon})
        if (!w->empty())
            texts.push_back(*w);
    if (missing)
        texts.push_back("Nicht f\xFCr alle F\xE4" "cher Fachlehrkraft verf\xFC" "gbar");
    return texts;
}

// Covers all exam days, whichever day or room is shown. It starts from the entries and works back
// to the cell of each, as only entries tell where a teacher actually stands.
void ExamPlannerModel::RemoveSupervisors(const ExamRemovalChoice& choice)
{
    for (std::size_t day = 1; day <= m_plan->Tage.size(); ++day) {
        TPruefungstag& d = *m_plan->Tage[day - 1];
        DayHandle h = GetDayPlan(m_ctx, d.Datum);
        // The record's timetable is needed to turn an entry's slot back into a period.
        if (!h || !h->Plan)
            continue;
        TTagesplan& record = *h;
        // Runs backwards, so that a removal does not shift entries still to be visited. If taking
        // out entry 8 of 10 leaves only 6, number 7 is skipped and the loop goes on at 6.
        for (std::size_t i = record.EintragZahl; i >= 1; --i) {
            // Taking a teacher out may take entries of his with it.
            if (i > record.EintragZahl)
                continue;
            TVertretungseintrag& entry = record.Eintraege[i];
            if (!exam_planner::isSupervision(entry) || entry.Vertreter == 0)
                continue;
            // A supervision entry names its cell by three values: the room gives the exam, the
            // slot gives the period, and Stundenmaske holds the position number.
            const std::size_t e = FindExamInDay(d, entry.Vertretungsraum);
            const std::size_t p = exam_planner::periodOfSlot(*record.Plan, entry.Slot, record.Wochentag);
            const std::size_t n = entry.Stundenmaske;
            // An entry that matches no cell of the plan is left as it is.
            if (e == 0 || p == 0 || n < 1 || n > kExamPositions)
                continue;
            TPruefungseintrag& exam = *d.Pruefungen[e - 1];
            const std::int16_t cell = exam.Aufsichten[p][n];
            // One fitting wish is enough to stay. The roles are read from the cell, and the two
            // tests for first and last are given the plan as this loop has changed it so far.
            const bool stays = (choice.keepCourseLeaders && (cell & ExamPosition::OwnTeacher)) ||
                               (choice.keepSubjectTeachers && (cell & ExamPosition::SubjectTeacher)) ||
                               (choice.keepFirst && HasNoSupervisorsBeforePeriod(*m_plan, day, e, p)) ||
                               (choice.keepLast && HasNoSupervisorsAfterPeriod(*m_plan, day, e, p));
            if (stays)
                continue;
            // The position stays needed and becomes open; 0 would strike it from the period.
            exam.Aufsichten[p][n] = ExamPosition::Exists;
            // The call may change the number it is given, so it gets a copy and the loop counter
            // stays intact.
            std::size_t index = i;
            RemoveSubstituteTeacher(m_ctx, record, index, true);
        }
        h.markChanged();
    }
}

// The mark is kept in each entry and not in the exam plan, so this reaches only supervision
// entries that exist now.
void ExamPlannerModel::SetPrintedInSubstitutionPlan(bool printed)
{
    for (const auto& d : m_plan->Tage) {
        DayHandle h = GetDayPlan(m_ctx, d->Datum);
        if (!h)
            continue;
        for (std::size_t i = 1; i <= h->EintragZahl; ++i) {
            TVertretungseintrag& e = h->Eintraege[i];
            if (!exam_planner::isSupervision(e))
                continue;
            if (printed)
                e.Flags &= ~EntryFlag::NotPrinted;
            else
                e.Flags |= EntryFlag::NotPrinted;
        }
        h.markChanged();
    }
}

// Makes one proposal for each exam day and period in which a room needs supervisors, and puts
// those first that are hardest to fill. Nothing is assigned here; ApplyProposal does that.
std::vector<ExamProposal> ExamPlannerModel::ComputeProposals()
{
    std::vector<ExamProposal> list;
    for (std::size_t day = 1; day <= m_plan->Tage.size(); ++day) {
        const TPruefungstag& d = *m_plan->Tage[day - 1];
        const tdaten2* t = timetableOfDay(day);
        if (!t || DayOfWeek(d.Datum) > t->TageZahl)
            continue;
        {
            // Only tests whether the day record can be had; the handle is given back before the
            // candidates are collected.
            DayHandle h = GetDayPlan(m_ctx, d.Datum);
            if (!h)
                continue;
        }
        for (std::size_t p = 1; p <= t->StundenProTag && p <= kExamPeriods; ++p) {
            std::size_t first = 0;
            // Looks for the first room with a position that is needed, whether open or taken.
            // Without one the period gets no proposal.
            for (std::size_t e = 1; e <= d.Pruefungen.size() && first == 0; ++e) {
                const TPruefungseintrag& exam = *d.Pruefungen[e - 1];
                for (int k = 1; k <= std::min(exam.Aufsichtszahl, static_cast<int>(kExamPositions)); ++k)
                    if (exam.Aufsichten[p][static_cast<std::size_t>(k)] != 0)
                        first = e;
            }
            if (first == 0)
                continue;
            ExamProposal proposal;
            proposal.day = day;
            proposal.period = p;
            std::size_t firstOpenExam = 0, firstOpenPosition = 0;
            // All rooms from the first one on are listed, including later ones that have nothing
            // open in this period.
            for (std::size_t e = first; e <= d.Pruefungen.size(); ++e) {
                proposal.exams.push_back(e);
                const TPruefungseintrag& exam = *d.Pruefungen[e - 1];
                for (std::size_t k = 1; k <= kExamPositions; ++k)
                    if (isOpen(exam.Aufsichten[p][k])) {
                        ++proposal.open;
                        // The first open position is remembered as the one the candidates are
                        // rated for.
                        if (firstOpenExam == 0) {
                            firstOpenExam = e;
                            firstOpenPosition = k;
                        }
                    }
            }
            if (proposal.open > 0) {
                // One list, made for the first open position, stands for the whole period.
                // ApplyProposal therefore rates its teachers again for each single position.
                const CandidateList candidates =
                    CollectExamCandidates(m_ctx, *m_plan, day, firstOpenExam, firstOpenPosition, p, m_random);
                // Element 0 of a candidate list is unused, so the candidates start at 1.
                for (std::size_t c = 1; c < candidates.size(); ++c)
                    if (!(candidates[c].Merkmale & ExamCandidateFlag::NotAvailable))
                        proposal.candidates.push_back(candidates[c].Lehrer);
                const std::size_t n = proposal.candidates.size();
                const std::size_t o = proposal.open;
                // The fewer spare teachers, the higher the value. Two open positions give 200 / 4
                // = 50 with five candidates and 200 / 1 = 200 with two; three open positions with
                // two candidates give 100000. The first test also keeps the unsigned difference
                // from going below zero.
                proposal.value = n < o ? 100000 : static_cast<std::int32_t>(o * 100 / (n - o + 1));
            } else {
                // A period with nothing open stays in the list but sorts to its end.
                proposal.value = -10000;
            }
            list.push_back(std::move(proposal));
        }
    }
    // Largest first; among equal values the earlier one stays first.
    std::stable_sort(list.begin(), list.end(), [](const ExamProposal& a, const ExamProposal& b) { return a.value > b.value; });
    return list;
}

// Goes through all open positions of the period and gives each the best teacher still left in the
// proposal. The proposal may be older than the plan's present state, so both cells and candidates
// are checked again.
std::vector<std::string> ExamPlannerModel::ApplyProposal(const ExamProposal& proposal)
{
    std::vector<std::string> texts;
    TPruefungstag* d = examDay(proposal.day);
    const tdaten2* t = timetableOfDay(proposal.day);
    if (!d || !t)
        return texts;
    // A working copy that shrinks with each choice, so that no teacher is placed twice in the same
    // period.
    std::vector<std::uint16_t> left = proposal.candidates;
    bool tooFew = false;
    SubstitutionWarnings warnings;
    const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), proposal.period);
    {
        DayHandle h = GetDayPlan(m_ctx, d->Datum);
        if (!h || slot == 0)
            return texts;
        TTagesplan& record = *h;
        for (std::size_t e = 1; e <= d->Pruefungen.size(); ++e) {
            TPruefungseintrag& exam = *d->Pruefungen[e - 1];
            for (int k = 1; k <= std::min(exam.Aufsichtszahl, static_cast<int>(kExamPositions)); ++k) {
                const auto position = static_cast<std::size_t>(k);
                // Openness is read from the cell now, so positions filled since the proposal was
                // computed are passed over.
                if (!isOpen(exam.Aufsichten[proposal.period][position]))
                    continue;
                std::size_t i = FindEntryByPattern(record, ExamPositionPattern(m_ctx, exam, slot, position));
                if (i == 0)
                    continue;
                // The rest of the candidates rated for this very position; still free ones only.
                CandidateList rated(1);
                // A teacher rated as free for the first open position may not be available for
                // this one, so only those who pass the new rating are kept. The list begins with
                // its unused element 0.
                for (std::uint16_t teacher : left) {
                    TVertretungskandidat c;
                    c.Lehrer = teacher;
                    RateExamSupervisor(m_ctx, *m_plan, proposal.day, e, c, position, proposal.period);
                    if (!(c.Merkmale & ExamCandidateFlag::NotAvailable))
                        rated.push_back(c);
                }
                // Size 1 means only the unused element is there, so nobody is free. The position
                // stays open, and the loop goes on to the others.
                if (rated.size() <= 1) {
                    tooFew = true;
                    continue;
                }
                // Sorts elements 1 to the last, after which the teacher to take stands at 1; the
                // random source is handed over for the sorting.
                SortCandidates(rated, rated.size() - 1, 1, m_random);
                const TVertretungskandidat chosen = rated[1];
                // Struck out before the assignment is tried, so he is not taken for a later
                // position even if the assignment fails.
                std::erase(left, chosen.Lehrer);
                // The cell gets a role only if the assignment worked and its entry still exists;
                // otherwise it stays open.
                if (AssignSubstituteTeacher(m_ctx, record, i, chosen, warnings) && i != 0)
                    exam.Aufsichten[proposal.period][position] =
                        static_cast<std::int16_t>(GetExamTeacherRole(*t, exam.Lehrer, exam.Faecher, chosen.Lehrer));
            }
        }
        h.markChanged();
    }
    // The view moves to the day of the proposal with all its rooms, so that the result can be
    // seen.
    m_day = proposal.day;
    m_exam = 0;
    RefreshExamSupervisors(m_ctx, *m_plan, d->Datum);
    if (tooFew)
        texts.push_back("zu wenig Lehrkr\xE4" "fte verf\xFC" "gbar");
    if (!warnings.NoLessonBefore.empty())
        texts.push_back(warnings.NoLessonBefore + "\r\nhaben vor der Pr\xFC" "fungsaufsicht keinen Unterricht.");
    return texts;
}

// The registry knows teachers by short name, while each timetable numbers them on its own, so a
// number is good only for the day it was looked up for. Day 0 means the plan's own timetable; 0
// comes back if the teacher is not in it.
std::size_t ExamPlannerModel::teacherInDay(std::size_t day, std::size_t name) const
{
    const tdaten2* t = day ? timetableOfDay(day) : m_plan->Plan;
    if (!t || name < 1 || name > m_plan->Namen.size())
        return 0;
    return FindEntityByShortName(*t, EntityKind::Teachers, m_plan->Namen[name - 1]);
}

std::vector<ExamTeacherRow> ExamPlannerModel::RankTeachers(bool byRating)
{
    std::vector<ExamTeacherRow> rows;
    for (std::size_t n = 1; n <= m_plan->Namen.size(); ++n) {
        // Teachers excluded from supervision do not appear at all, whether the list is rated or
        // not.
        if (IsSetMember(n, m_plan->OhneAufsicht))
            continue;
        TVertretungskandidat c;
        // Day, room, position and period are all 0, so the rating belongs to no particular
        // position. A teacher the plan's timetable does not have is rated as number 0 and still
        // listed.
        c.Lehrer = static_cast<std::uint16_t>(teacherInDay(0, n));
        rows.push_back({n, static_cast<std::int16_t>(RateExamSupervisor(m_ctx, *m_plan, 0, 0, c, 0, 0))});
    }
    // The shuffle has to come before the sorting: the stable sort keeps the shuffled order among
    // equal ratings. m_random(k) must give a number from 0 to k - 1, as it is used as an index.
    if (byRating) {
        // Each of several equally rated teachers is equally likely to come first.
        for (std::size_t k = rows.size(); k > 1; --k)
            std::swap(rows[k - 1], rows[m_random(k)]);
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.rating > b.rating; });
    }
    return rows;
}

std::string ExamPlannerModel::TeacherName(std::size_t name) const
{
    if (name < 1 || name > m_plan->Namen.size())
        return {};
    const std::size_t t = teacherInDay(0, name);
    const TLehrer* l = m_plan->Plan ? m_plan->Plan->teacher(t) : nullptr;
    // Falls back to the registry's short name when the timetable lacks the teacher or has no full
    // name for him.
    return l && !l->Name.empty() ? l->Name.str() : m_plan->Namen[name - 1];
}

// Reads the entries of the day records and not the cells, because a cell holds only a role and not
// the teacher. His number is looked up anew for every exam day.
std::vector<ExamSupervision> ExamPlannerModel::SupervisionsOf(std::size_t name) const
{
    std::vector<ExamSupervision> list;
    for (std::size_t day = 1; day <= m_plan->Tage.size(); ++day) {
        const TPruefungstag& d = *m_plan->Tage[day - 1];
        const std::size_t teacher = teacherInDay(day, name);
        if (teacher == 0)
            continue;
        DayHandle h = GetDayPlan(m_ctx, d.Datum);
        if (!h || !h->Plan)
            continue;
        const tdaten2& t = *h->Plan;
        for (std::size_t i = 1; i <= h->EintragZahl; ++i) {
            const TVertretungseintrag& e = h->Eintraege[i];
            if (!exam_planner::isSupervision(e) || e.Vertreter != teacher)
                continue;
            ExamSupervision s;
            s.day = day;
            // The room becomes 0 when the entry's room is not an exam room of the day. Such a
            // supervision is still listed, but enterTeacher will not change it.
            s.exam = FindExamInDay(d, e.Vertretungsraum);
            s.period = exam_planner::periodOfSlot(t, e.Slot, h->Wochentag);
            s.position = e.Stundenmaske;
            const std::string weekday =
                h->Wochentag >= 1 && h->Wochentag <= t.TageZahl ? t.Tage[h->Wochentag].Name.str() : std::string();
            const TRaum* room = t.room(e.Vertretungsraum);
            // For a Monday, period 3 and room R12 the text reads like "Montag(14.12.) 3.Std R12".
            s.text = weekday + "(" + exam_planner::dayMonth(d.Datum) + ") " + t.Stunden[s.period].Kuerzel.str() + ".Std " +
                     (room ? room->Planname.str() : std::string());
            list.push_back(std::move(s));
        }
    }
    return list;
}

namespace {
// Fills the record and both week texts; the caller still has to set teacher and entry. It may fail
// after the record was set, so the result must be tested before plan is used.
bool fillWeekPlan(SubstContext& ctx, std::int32_t date, ExamWeekPlan& plan)
{
    plan.record = GetDayPlan(ctx, date);
    if (!plan.record || !plan.record->Plan)
        return false;
    plan.monday = GetWeekMonday(date);
    // Steps on from Monday once for each further weekday of the timetable, four times for a
    // five-day week. Each step moves last to the next day the timetable calls a weekday.
    std::int32_t last = plan.monday;
    for (std::size_t d = 1; d < plan.record->Plan->TageZahl; ++d)
        NextTimetableWeekday(ctx, *plan.record->Plan, last);
    plan.dates = exam_planner::dayMonth(plan.monday) + " bis " + exam_planner::dayMonth(last);
    // Plain day arithmetic, unlike the text above: a Monday 14.12. with five weekdays ends on 14 +
    // 5 - 1 = 18.12. The lower limit of 1 keeps the end from falling before the Monday.
    plan.calendarDates = exam_planner::dayMonth(plan.monday) + " bis " +
                         exam_planner::dayMonth(plan.monday + static_cast<std::int32_t>(std::max<std::size_t>(plan.record->Plan->TageZahl, 1)) - 1);
    return true;
}
} // namespace

bool ExamPlannerModel::WeekPlanOfCell(const ExamGridColumn& column, std::size_t period, ExamWeekPlan& plan)
{
    plan = {};
    const TPruefungstag* d = examDay(column.day);
    const tdaten2* t = timetableOfDay(column.day);
    if (!d || !t || column.exam < 1 || column.exam > d->Pruefungen.size() || period < 1 || period > kExamPeriods ||
        column.position < 1 || column.position > kExamPositions)
        return false;
    const TPruefungseintrag& exam = *d->Pruefungen[column.exam - 1];
    const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), period);
    // Only a cell with an assigned supervisor has a week plan to show. The record is fetched last,
    // after the cheaper tests.
    if (!(exam.Aufsichten[period][column.position] & ExamPosition::Assigned) || slot == 0 ||
        !fillWeekPlan(m_ctx, d->Datum, plan))
        return false;
    plan.entry = FindEntryByPattern(*plan.record, ExamPositionPattern(m_ctx, exam, slot, column.position));
    plan.teacher = plan.entry ? plan.record->Eintraege[plan.entry].Vertreter : 0;
    // The cell may say assigned while the entry has no teacher. The plan is then emptied again, so
    // the caller does not get a half-filled one.
    if (plan.teacher == 0) {
        plan = {};
        return false;
    }
    return true;
}

// Settles the week first and the framed entry afterwards. A missing entry is no failure: the week
// is shown with nothing framed.
bool ExamPlannerModel::WeekPlanOfTeacher(std::size_t name, const ExamSupervision* at, bool first, ExamWeekPlan& plan)
{
    plan = {};
    if (name < 1 || name > m_plan->Namen.size())
        return false;
    std::optional<ExamSupervision> chosen;
    if (at)
        chosen = *at;
    else if (first)
        if (const std::vector<ExamSupervision> all = SupervisionsOf(name); !all.empty())
            chosen = all.front();
    const TPruefungstag* d = chosen ? examDay(chosen->day) : nullptr;
    // Without a supervision, or if its exam day no longer exists, the week of the period's first
    // day is taken, and without a period the week of the working date.
    const std::int32_t date = d ? d->Datum : (m_plan->Von ? m_plan->Von : m_ctx.Arbeitsdatum);
    if (date == 0 || !fillWeekPlan(m_ctx, date, plan))
        return false;
    // Looked up in the timetable of the record, because the week shown may use another one than
    // the plan.
    plan.teacher = FindEntityByShortName(*plan.record->Plan, EntityKind::Teachers, m_plan->Namen[name - 1]);
    if (plan.teacher == 0) {
        plan = {};
        return false;
    }
    if (d && chosen->exam >= 1 && chosen->exam <= d->Pruefungen.size()) {
        const auto room = static_cast<std::size_t>(d->Pruefungen[chosen->exam - 1]->Raum);
        const std::size_t slot = plan.record->Plan->slotAt(static_cast<std::size_t>(DayOfWeek(date)), chosen->period);
        // The teacher's own entry in that room and slot has priority.
        for (std::size_t i = 1; i <= plan.record->EintragZahl && plan.entry == 0; ++i) {
            const TVertretungseintrag& e = plan.record->Eintraege[i];
            if (exam_planner::isSupervision(e) && e.Vertreter == plan.teacher && e.Slot == slot &&
                static_cast<std::size_t>(e.Vertretungsraum) == room)
                plan.entry = i;
        }
        // Otherwise the first supervision entry of the room and slot is framed, whoever holds it;
        // this serves positions he could take but does not have.
        for (std::size_t i = 1; i <= plan.record->EintragZahl && plan.entry == 0; ++i) {
            const TVertretungseintrag& e = plan.record->Eintraege[i];
            if (exam_planner::isSupervision(e) && e.Slot == slot && static_cast<std::size_t>(e.Vertretungsraum) == room)
                plan.entry = i;
        }
    }
    return true;
}

std::pair<int, int> ExamPlannerModel::TeacherCounts(std::size_t name)
{
    if (!m_ctx.Statistik || name < 1 || name > m_plan->Namen.size())
        return {0, 0};
    const std::size_t row = FindOrAddStatisticsTeacher(*m_ctx.Statistik, m_plan->Namen[name - 1]);
    // Row 0 means there is no row for him, and both counts are then 0, just as without a
    // statistics table.
    if (row == 0)
        return {0, 0};
    const TStatistikLehrer& r = m_ctx.Statistik->Lehrer[row];
    return {r.PruefungAusfall, r.PruefungAufsichten};
}

// Takes the teacher out of his present entry for the time of the search only, since he would
// otherwise count as busy in that slot.
std::vector<TPruefungsvorschlag> ExamPlannerModel::PossibleSupervisions(std::size_t name, const ExamSupervision* current)
{
    // The current slot counts as free while the possibilities are sought.
    std::size_t held = 0;
    // Date, number and teacher are remembered instead of the record, which is fetched anew after
    // the search.
    std::int32_t heldDate = 0;
    std::uint16_t heldTeacher = 0;
    if (current) {
        const TPruefungstag* d = examDay(current->day);
        const tdaten2* t = timetableOfDay(current->day);
        if (d && t && current->exam >= 1 && current->exam <= d->Pruefungen.size()) {
            DayHandle h = GetDayPlan(m_ctx, d->Datum);
            const std::size_t slot = t->slotAt(static_cast<std::size_t>(DayOfWeek(d->Datum)), current->period);
            if (h && slot) {
                held = FindEntryByPattern(*h, ExamPositionPattern(m_ctx, *d->Pruefungen[current->exam - 1], slot, current->position));
                // Only the teacher number is blanked; the cell keeps its role and the record is
                // not marked as changed. This holds only because the number is put back below, so
                // no return may be added in between.
                if (held) {
                    heldDate = d->Datum;
                    heldTeacher = h->Eintraege[held].Vertreter;
                    h->Eintraege[held].Vertreter = 0;
                }
            }
        }
    }
    std::vector<TPruefungsvorschlag> list = ProposeExamSupervisors(m_ctx, *m_plan, name, m_random);
    if (held) {
        DayHandle h = GetDayPlan(m_ctx, heldDate);
        // The number is checked against the entry count before the teacher is written back.
        if (h && held <= h->EintragZahl)
            h->Eintraege[held].Vertreter = heldTeacher;
    }
    return list;
}

// Teacher 0 empties the position but leaves it needed. The supervision names the place completely,
// so whoever stands there is taken out and the name is not used.
void ExamPlannerModel::RemoveSupervision(std::size_t /*name*/, const ExamSupervision& s)
{
    NullSubstituteAsk none;
    enterTeacher(s.day, s.exam, s.period, s.position, 0, none);
}

void ExamPlannerModel::ChooseSupervision(std::size_t name, const ExamSupervision* current,
                                         const TPruefungsvorschlag& chosen, SubstituteAsk& ask)
{
    // The old position has to be emptied first; otherwise the move could meet the teacher's own
    // supervision as a conflict, for instance when changing rooms within one period.
    if (current)
        RemoveSupervision(name, *current);
    // Looked up for the day of the chosen position, as his number there may differ from that on
    // the day he leaves.
    const std::size_t teacher = teacherInDay(chosen.Tag, name);
    if (teacher == 0)
        return;
    enterTeacher(chosen.Tag, chosen.Pruefung, chosen.Stunde, chosen.Position, static_cast<int>(teacher), ask);
}

} // namespace korva
