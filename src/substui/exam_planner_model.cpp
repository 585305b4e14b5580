/*
 * Holds one exam plan together with the selected day and exam, and turns each edit into changes of
 * that plan and of the stored day plans. Days, exams, rooms, periods and positions count from 1,
 * and 0 means none. An edit usually changes the plan first, writes it into the day plans through
 * ApplyExamPlanToDays or applyDay, and then calls SelectDay so that the selection fits the changed
 * lists. Class and teacher sets hold numbers but are also kept as text, from which refreshPlanSets
 * rebuilds them when the reference timetable changes. The exam file itself is written only by
 * Save.
 */
#include "substui/exam_planner_model.h"

#include "substui/exam_planner_model_parts.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/selection_sets.h"
#include "substdata/day_lessons.h"
#include "substdata/day_numbers.h"
#include "substdata/entry_maintenance.h"
#include "substdata/exam_days.h"
#include "substdata/exam_period.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace korva {

namespace {

// The engine sits behind a shared pointer because the lambda's call operator is const and could
// not advance an engine held by value. Copies of the lambda therefore continue one common
// sequence. For n of 0 or 1 the result is 0, which also keeps n - 1 from wrapping around; for n =
// 4 it is 0 to 3.
CandidateRandom clockRandom()
{
    auto engine = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return [engine](std::size_t n) { return n <= 1 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(*engine); };
}

} // namespace

std::string IncompatibleExamDayText(std::int32_t date)
{
    // The umlauts are single bytes written as hex escapes. A literal is split after such an escape
    // when the next letter is itself a hex digit, as in "\xFC" "fungstage", because the compiler
    // would otherwise read the f as part of the escape.
    return "Achtung! Die f\xFCr die Pr\xFC" "fungstage g\xFCltigen Stundenpl\xE4ne sind nicht kompatibel.\r\nDer " +
           FormatShortDayDate(date) +
           " kann kein Pr\xFC" "fungstag werden: Sein Stundenplan passt nicht zu dem der \xFC" "brigen Pr\xFC" "fungstage.\r\n"
           "Die R\xE4ume und das Stundenraster m\xFCssen in allen Stundenpl\xE4nen der Pr\xFC" "fungstage gleich sein.";
}

ExamPlannerModel::ExamPlannerModel(SubstContext& ctx, tdaten2* timetable, CandidateRandom random)
    : m_ctx(ctx)
    , m_plan(NewExamPlan(ctx, timetable))
    , m_timetable(timetable)
    , m_random(random ? std::move(random) : clockRandom())
{
    // A file that cannot be loaded does not stop construction: the planner opens with a message. A
    // file read only in part reports through damage, and what could be read stays in the plan.
    std::string damage;
    if (!LoadExamFile(ctx, *m_plan, ExamFilePath(ctx), &damage))
        m_openingMessages.push_back("Die Datei der Pr\xFC" "fungsaufsichten konnte nicht gelesen werden.");
    else if (!damage.empty())
        m_openingMessages.push_back("Die Pr\xFC" "fungsdatei " + ExamFilePath(ctx).string() + " " + damage +
                                    ".\r\nWas in ihr nicht gelesen werden konnte, fehlt hier. Vor dem Speichern "
                                    "wird die Datei, wie sie ist, im Ordner \"mehrsic\" aufbewahrt.");
    // Incompatible timetables only produce a message here; what keeps the exam pages closed is
    // examPagesVisible, which asks compatible() again on each call.
    if (!compatible())
        m_openingMessages.push_back(
            "Achtung! Die f\xFCr die Pr\xFC" "fungstage g\xFCltigen Stundenpl\xE4ne sind nicht kompatibel.\r\nDas kann zu "
            "Fehlern bis hin zu Absturz f\xFChren.\r\nSorgen Sie daf\xFCr, dass in allen Stundenpl\xE4nen die K\xFCrzel f\xFCr "
            "Klassen und R\xE4ume\r\ngleich lauten und in der gleichen Reihenfolge stehen.\r\nDie Pr\xFC" "fungstage "
            "k\xF6nnen erst bearbeitet werden, wenn die unpassenden Tage abgew\xE4hlt sind.");
    // A plan with days but no start date takes the date of its first day. The end is then raised
    // to the start if it lies before it, so the period is never inverted from here on.
    if (m_plan->Von == 0 && !m_plan->Tage.empty())
        m_plan->Von = m_plan->Tage[0]->Datum;
    if (m_plan->Bis < m_plan->Von)
        m_plan->Bis = m_plan->Von;
    if (!m_plan->Tage.empty())
        m_day = 1;
    // This settles the reference timetable and the sets derived from it before the supervisions
    // are counted.
    refreshPlanSets();
    CountExamSupervisions(ctx, *m_plan);
}

ExamPlannerModel::~ExamPlannerModel() = default;

bool ExamPlannerModel::compatible() const { return AreExamDaysOnSamePlan(m_ctx, *m_plan); }

bool ExamPlannerModel::examPagesVisible() const
{
    return m_plan->Von != 0 && m_plan->Bis != 0 && !m_plan->Tage.empty() && compatible();
}

int ExamPlannerModel::periodLimit() const
{
    // The limit is a number of calendar days and shrinks as the timetable week grows: 301 / 5
    // gives 60, 301 / 6 gives 50. The fallback to 5 also keeps the divisor from being zero.
    const tdaten2* p = m_plan->Plan;
    const int days = p && p->TageZahl > 0 ? p->TageZahl : 5;
    return 301 / days;
}

// Must run after the new bounds are in the plan, since it compares the old bounds passed in with
// the current Von and Bis.
std::vector<std::int32_t> ExamPlannerModel::ExamDaysDroppedBy(std::int32_t oldFrom, std::int32_t oldTo) const
{
    // The days the change of the period deletes: from the old start up to the new one, and
    // after the new end up to the old one.
    std::vector<std::int32_t> dates;
    for (const auto& day : m_plan->Tage) {
        const std::int32_t d = day->Datum;
        // With an old period of 100 to 110 and a new one of 103 to 108, days 101 and 109 are
        // reported and 103 and 108 are not. An old bound of 0 means it was not set, and that side
        // reports nothing.
        if ((oldFrom != 0 && d >= oldFrom && d < m_plan->Von) || (oldTo != 0 && d > m_plan->Bis && d <= oldTo))
            dates.push_back(d);
    }
    return dates;
}

std::string ExamPlannerModel::DroppedExamDaysQuestion(const std::vector<std::int32_t>& dates)
{
    std::string text = "Diese Pr\xFC" "fungstage liegen nicht mehr im Pr\xFC" "fungszeitraum und werden mit ihren "
                       "Aufsichten, freigehaltenen Klassen und Raum\xE4nderungen gel\xF6scht:";
    for (std::int32_t date : dates) {
        std::vector<std::string> supervisors;
        std::size_t open = 0;
        // The day plan is only read here, so asking the question changes nothing. A date without a
        // record or timetable still gets its line, with no filled supervision.
        if (DayHandle record = GetDayPlanToRead(m_ctx, date); record && record->Plan)
            for (std::size_t i = 1; i <= record->EintragZahl; ++i) {
                const TVertretungseintrag& e = record->Eintraege[i];
                if (!exam_planner::isSupervision(e))
                    continue;
                // A supervision counts as open when it has no substitute and also when its teacher
                // number is not found in the day's timetable. Two teachers AB and CD and one open
                // entry read "2 Aufsichten (AB, CD), 1 offene Aufsicht".
                if (const TLehrer* t = e.Vertreter ? record->Plan->teacher(e.Vertreter) : nullptr)
                    supervisors.push_back(t->Kuerzel.str());
                else
                    ++open;
            }
        text += "\r\n" + FormatDateWithWeekday(date, DayOfWeek(date)) + ": ";
        if (supervisors.empty()) {
            text += "keine besetzte Aufsicht";
        } else {
            text += std::to_string(supervisors.size()) + (supervisors.size() == 1 ? " Aufsicht (" : " Aufsichten (");
            for (std::size_t k = 0; k < supervisors.size(); ++k)
                text += (k ? ", " : "") + supervisors[k];
            text += ")";
        }
        if (open > 0)
            text += ", " + std::to_string(open) + (open == 1 ? " offene Aufsicht" : " offene Aufsichten");
    }
    return text + "\r\nSoll der Pr\xFC" "fungszeitraum trotzdem ge\xE4ndert werden?";
}

bool ExamPlannerModel::confirmDroppedExamDays(std::int32_t oldFrom, std::int32_t oldTo)
{
    // Exam days are planned work: none goes with a changed period unless the planner says so.
    tpruefung& p = *m_plan;
    const std::vector<std::int32_t> dropped = ExamDaysDroppedBy(oldFrom, oldTo);
    // The question is asked only when days would really be lost. A no puts both bounds back,
    // including one the caller adjusted itself, so the caller can simply return without having
    // deleted anything.
    if (dropped.empty() || ConfirmYesNoDefaultNo(DroppedExamDaysQuestion(dropped)))
        return true;
    p.Von = oldFrom;
    p.Bis = oldTo;
    return false;
}

// The order matters: the new bounds are settled first, then confirmed, and only then are days
// deleted. Nothing before the confirmation touches a day plan, which is why restoring two dates is
// enough to cancel.
void ExamPlannerModel::SetFrom(std::int32_t from, std::vector<std::string>& messages)
{
    tpruefung& p = *m_plan;
    const std::int32_t oldFrom = p.Von;
    const std::int32_t oldTo = p.Bis;
    p.Von = from;
    const int limit = periodLimit();
    if (p.Bis - p.Von >= limit && HasExamDaysOutsideRange(p, p.Von, p.Von + limit)) {
        // A yes keeps the new start and pulls the end to start plus limit, 60 days later for a
        // five-day timetable. A no returns to the old start, and the rest of the method runs with
        // that.
        if (ConfirmYesNo("Der eingegebene Zeitraum \xFC" "berschreitet 7 Wochen.\r\nDas Ende des Pr\xFC"
                         "fungszeitraums muss deshalb angepasst werden.\r\nDabei gehen die Pr\xFC"
                         "fungsdaten f\xFCr die Zeit danach verloren.\r\nSoll der Vorgang fortgesetzt werden?"))
            p.Bis = p.Von + limit;
        else
            p.Von = oldFrom;
    }
    // A start moved past the end takes the end along, leaving a period of one day.
    if (p.Bis < p.Von)
        p.Bis = p.Von;
    if (!confirmDroppedExamDays(oldFrom, oldTo))
        return;
    // Without the check for 0, an unset old start would make the loop run through every day number
    // from 0 up to the new start.
    if (oldFrom != 0)
        for (std::int32_t d = oldFrom; d < p.Von; ++d)
            DeleteExamDay(m_ctx, p, d);
    if (oldTo != 0)
        for (std::int32_t d = p.Bis + 1; d <= oldTo; ++d)
            DeleteExamDay(m_ctx, p, d);
    ApplyExamPlanToDays(m_ctx, p, &messages);
    CountExamSupervisions(m_ctx, p);
    // The selection is kept by position, not by date: if days in front of it were deleted, the
    // same number now shows a later day. With day 4 selected and two days left, day 2 becomes
    // selected; with none left, 0.
    SelectDay(std::min(m_day, p.Tage.size()));
}

// Works like SetFrom from the other side: the entered end is kept and the start gives way, both
// when the period is shortened and when the bounds cross. Deleting again waits for the
// confirmation.
void ExamPlannerModel::SetTo(std::int32_t to, std::vector<std::string>& messages)
{
    tpruefung& p = *m_plan;
    const std::int32_t oldFrom = p.Von;
    const std::int32_t oldTo = p.Bis;
    p.Bis = to;
    const int limit = periodLimit();
    if (p.Bis - p.Von > limit && HasExamDaysOutsideRange(p, p.Bis - limit, p.Bis)) {
        if (ConfirmYesNo("Der eingegebene Zeitraum \xFC" "berschreitet 7 Wochen.\r\nDer Beginn des Pr\xFC"
                         "fungszeitraums muss deshalb angepasst werden.\r\nDabei gehen die Pr\xFC"
                         "fungsdaten f\xFCr die Zeit davor verloren.\r\nSoll der Vorgang fortgesetzt werden?"))
            p.Von = p.Bis - limit;
    }
    if (p.Von > p.Bis)
        p.Von = p.Bis;
    if (!confirmDroppedExamDays(oldFrom, oldTo))
        return;
    if (oldFrom != 0)
        for (std::int32_t d = oldFrom; d < p.Von; ++d)
            DeleteExamDay(m_ctx, p, d);
    if (oldTo != 0)
        for (std::int32_t d = p.Bis + 1; d <= oldTo; ++d)
            DeleteExamDay(m_ctx, p, d);
    ApplyExamPlanToDays(m_ctx, p, &messages);
    CountExamSupervisions(m_ctx, p);
    SelectDay(std::min(m_day, p.Tage.size()));
}

std::vector<std::int32_t> ExamPlannerModel::SchoolDays() const
{
    std::vector<std::int32_t> days;
    const tdaten2* p = m_plan->Plan;
    if (!p || m_plan->Von == 0 || m_plan->Bis == 0)
        return days;
    // Weekdays beyond the timetable's week are left out, so with TageZahl 5 a weekday 6 is never
    // offered. The list stops at kMaxSchoolDayNames, and later dates of a long period are then
    // missing from it.
    for (std::int32_t d = m_plan->Von; d <= m_plan->Bis && days.size() < kMaxSchoolDayNames; ++d)
        if (DayOfWeek(d) <= p->TageZahl && IsSchoolDay(m_ctx, d))
            days.push_back(d);
    return days;
}

void ExamPlannerModel::ChooseExamDays(const std::vector<std::int32_t>& dates, std::vector<std::string>& refusals,
                                      std::vector<std::string>& messages)
{
    tpruefung& p = *m_plan;
    const std::vector<std::int32_t> schoolDays = SchoolDays();
    auto chosen = [&](std::int32_t d) { return std::find(dates.begin(), dates.end(), d) != dates.end(); };
    auto listed = [&](std::int32_t d) { return std::find(schoolDays.begin(), schoolDays.end(), d) != schoolDays.end(); };
    // Runs from the back so that a day leaving the list does not shift the positions still to be
    // visited. A day goes when it was deselected and also when it is no longer among the school
    // days of the period.
    for (std::size_t i = p.Tage.size(); i >= 1; --i) {
        const std::int32_t d = p.Tage[i - 1]->Datum;
        if (!listed(d) || !chosen(d))
            DeleteExamDay(m_ctx, p, d);
    }
    for (std::int32_t date : dates) {
        // These dates are passed over without a refusal text. A date given twice is caught here as
        // well, because its first occurrence is already in the list by then.
        if (!listed(date) || FindExamDay(p, date) != 0 || p.Tage.size() >= kMaxExamDays)
            continue;
        auto day = NewExamDay(p);
        day->Datum = date;
        day->PlanIndex = static_cast<std::int32_t>(GetPlanIndexForDate(m_ctx, date));
        DayHandle record = GetDayPlan(m_ctx, date);
        if (!record || !record->Plan)
            continue;
        tdaten2& timetable = *record->Plan;
        // The extra rooms are added before the compatibility test below, since that test judges
        // the day by its rooms.
        for (std::size_t r = 1; r <= p.Zusatzraeume.size(); ++r)
            AddExtraRoomToTimetable(p, timetable, r);
        // Inserting before the first later date keeps the days in date order. Other code relies on
        // this: the first day supplies the missing start date and the reference timetable.
        const auto at = std::find_if(p.Tage.begin(), p.Tage.end(), [&](const auto& t) { return t->Datum > date; });
        const auto pos = p.Tage.insert(at, std::move(day));
        // A day whose rooms or slots differ from the others' would put its entries on the wrong
        // rooms and slots of the other days' tables: it is not taken.
        if (!AreExamDaysOnSamePlan(m_ctx, p)) {
            p.Tage.erase(pos);
            refusals.push_back(IncompatibleExamDayText(date));
            continue;
        }
        // The pointer day was moved into the list, so the new day can only be reached through the
        // insert position.
        TPruefungstag& added = **pos;
        // Translates the teacher numbers of this day's timetable into positions in the plan's
        // common name list, adding names not yet in it. Teacher numbers belong to one timetable,
        // while the name positions hold for the whole plan.
        for (std::size_t t = 1; t <= timetable.LehrerZahl && t <= kMaxExamTeacherNames; ++t)
            added.Namenszuordnung[t] = static_cast<std::int32_t>(
                FindOrAddExamTeacherName(p, timetable.teacher(t)->Kuerzel.view(), true));
    }
    // A selection past the end falls back to the first day here, not to the last one as after a
    // change of the period.
    if (m_day > p.Tage.size())
        m_day = p.Tage.empty() ? 0 : 1;
    // The first exam day may be a different one now, so the reference timetable and the sets are
    // renewed before the plan is written into the days.
    refreshPlanSets();
    ApplyExamPlanToDays(m_ctx, p, &messages);
    CountExamSupervisions(m_ctx, p);
    SelectDay(m_day);
}

void ExamPlannerModel::refreshPlanSets()
{
    tpruefung& p = *m_plan;
    // The first exam day decides which timetable the plan refers to; without exam days it is the
    // one given at construction. If the first day's timetable cannot be found, the previous
    // reference stays.
    if (!p.Tage.empty()) {
        if (tdaten2* first = p.Tage[0]->PlanIndex >= 0 ? m_ctx.planOf(static_cast<std::size_t>(p.Tage[0]->PlanIndex))
                                                        : nullptr)
            p.Plan = first;
    } else {
        p.Plan = m_timetable;
    }
    // The set holds class numbers that are valid for one timetable only, so it is decoded again
    // from its text for the current reference.
    if (p.Plan)
        DecodeSelectionSet(*p.Plan, p.FreieKlassenText, EntityKind::Classes, p.FreieKlassen);
    ClearSet(p.OhneAufsicht);
    std::string rest = p.OhneAufsichtText;
    // Takes one name per round: "AB|CD|" gives AB, then CD, and the closing bar leaves an empty
    // rest that ends the loop. A name not in the list is left out of the set but stays in the
    // text.
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        const std::string name = rest.substr(0, bar);
        rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
        if (const std::size_t n = FindOrAddExamTeacherName(p, name, false))
            IncludeSetMember(n, p.OhneAufsicht);
    }
}

std::string ExamPlannerModel::ExamDaysText() const
{
    std::string text;
    for (const auto& d : m_plan->Tage)
        text += (text.empty() ? "" : "\r\n") + FormatShortDayDate(d->Datum);
    return text;
}

void ExamPlannerModel::DeleteAllExamData()
{
    tpruefung& p = *m_plan;
    // Visits each date of the period, not just the listed exam days. The check on Von avoids a
    // walk up from day number 0, and clearing the list afterwards also removes days outside the
    // period.
    if (p.Von != 0 && p.Bis >= p.Von)
        for (std::int32_t d = p.Von; d <= p.Bis; ++d)
            DeleteExamDay(m_ctx, p, d);
    p.Tage.clear();
    p.Von = p.Bis = 0;
    m_day = m_exam = 0;
    CountExamSupervisions(m_ctx, p);
}

// Column 1 is the room code, 2 the Planname and 3 the Langname. An empty result means done or
// nothing to do. A text does not always mean refusal: a new room whose code the timetable already
// has is added and returns a warning.
std::string ExamPlannerModel::EditExtraRoom(std::size_t row, int column, const std::string& typed)
{
    tpruefung& p = *m_plan;
    if (row < 1 || row > kMaxExtraExamRooms || column < 1 || column > 3)
        return {};
    // Any row below the list counts as the first free one: with two extra rooms, row 7 becomes row
    // 3.
    row = std::min(row, p.Zusatzraeume.size() + 1);
    const std::string text = exam_planner::trimmed(typed);
    // Several exam days can share a timetable, so each one is remembered and changed just once.
    // The reference timetable is added at the end in case no exam day uses it.
    auto forEachTimetable = [&](auto&& f) {
        std::vector<tdaten2*> seen;
        for (const auto& d : p.Tage) {
            tdaten2* t = d->PlanIndex >= 0 ? m_ctx.planOf(static_cast<std::size_t>(d->PlanIndex)) : nullptr;
            if (t && std::find(seen.begin(), seen.end(), t) == seen.end()) {
                seen.push_back(t);
                f(*t);
            }
        }
        if (p.Plan && std::find(seen.begin(), seen.end(), p.Plan) == seen.end())
            f(*p.Plan);
    };
    auto markDays = [&] {
        for (const auto& d : p.Tage) {
            DayHandle h = GetDayPlan(m_ctx, d->Datum);
            if (h)
                h.markChanged();
        }
    };
    // Names can only be given to a room that already has its code, so typing one into the free row
    // does nothing.
    if (column > 1) {
        if (row > p.Zusatzraeume.size())
            return {};
        TZusatzraum& extra = p.Zusatzraeume[row - 1];
        if (column == 2)
            extra.Planname = text;
        else
            extra.Langname = text;
        forEachTimetable([&](tdaten2& t) {
            // The room is looked up by its code in each timetable separately, and a timetable
            // without it is skipped.
            const std::size_t r = FindEntityByShortName(t, EntityKind::Rooms, extra.Kuerzel.view());
            if (TRaum* room = t.room(r)) {
                if (column == 2)
                    room->Planname = extra.Planname.view();
                else
                    room->Langname = extra.Langname.view();
            }
        });
        markDays();
        return {};
    }
    const std::string code = text.substr(0, 5);
    bool duplicate = false;
    for (std::size_t r = 1; r <= p.Zusatzraeume.size(); ++r)
        if (r != row && p.Zusatzraeume[r - 1].Kuerzel.view() == code)
            duplicate = true;
    const std::size_t inPlan = p.Plan && !code.empty() ? FindEntityByShortName(*p.Plan, EntityKind::Rooms, code) : 0;
    const char* const reserved = "Raumk\xFCrzel bereits f\xFCr einen anderen Zusatzraum reserviert!";
    if (row <= p.Zusatzraeume.size()) {
        TZusatzraum& extra = p.Zusatzraeume[row - 1];
        const std::string old(extra.Kuerzel.view());
        // An unchanged code must leave before the checks below, which would otherwise find the
        // room itself and report its code as taken.
        if (code == old)
            return {};
        if (code.empty()) {
            if (!DeleteExtraRoom(m_ctx, p, row))
                return "Raum kann nicht gel\xF6scht werden, er wird verwendet!";
            markDays();
            return {};
        }
        if (duplicate)
            return reserved;
        const std::size_t oldIndex = p.Plan ? FindEntityByShortName(*p.Plan, EntityKind::Rooms, old) : 0;
        // Only a room among the last Zusatzraeume.size() rooms of the reference timetable can be
        // renamed. With 40 rooms and 3 extra rooms, indexes 38 to 40 pass, while 37 is refused as
        // a room of the timetable file.
        if (!p.Plan || oldIndex == 0 || oldIndex <= p.Plan->RaeumeZahl - p.Zusatzraeume.size())
            return "Raumk\xFCrzel der Stundenplandatei k\xF6nnen nicht ver\xE4ndert werden.";
        if (inPlan != 0)
            return "Raumk\xFCrzel bereits vorhanden!";
        forEachTimetable([&](tdaten2& t) {
            if (TRaum* room = t.room(FindEntityByShortName(t, EntityKind::Rooms, old)))
                room->Kuerzel = code;
        });
        extra.Kuerzel = code;
        markDays();
        return {};
    }
    if (code.empty() || p.Zusatzraeume.size() >= kMaxExtraExamRooms)
        return {};
    // Nothing is added in either case; the message appears only if the reference timetable has the
    // code too.
    if (duplicate)
        return inPlan != 0 ? reserved : std::string();
    TZusatzraum extra;
    extra.Kuerzel = code;
    std::string warning;
    // The code belongs to a room that already exists, so its names are taken over and, further
    // down, no second room is added to the timetables.
    if (inPlan != 0) {
        const TRaum* room = p.Plan->room(inPlan);
        extra.Planname = room->Planname.view();
        extra.Langname = room->Langname.view();
        warning = "Raumk\xFCrzel bereits vorhanden!\r\nVerwendung kann Fehler verursachen!";
    }
    // The room has to be in the list before the timetables are extended, because
    // AddExtraRoomToTimetable is given its position there, which is now the list's size.
    p.Zusatzraeume.push_back(extra);
    if (inPlan == 0)
        forEachTimetable([&](tdaten2& t) { AddExtraRoomToTimetable(p, t, p.Zusatzraeume.size()); });
    markDays();
    return warning;
}

void ExamPlannerModel::SetFreeClasses(const TAuswahlMenge& classes, std::vector<std::string>& messages)
{
    tpruefung& p = *m_plan;
    if (!p.Plan)
        return;
    p.FreieKlassen = classes;
    // Text carries the selection from one timetable to another: it is encoded with the reference
    // timetable and decoded with each day's own. This replaces what SetDayFreeClasses had set for
    // single days; a day without a timetable keeps its set.
    p.FreieKlassenText = EncodeSelectionSet(*p.Plan, classes, EntityKind::Classes);
    for (auto& d : p.Tage)
        if (const tdaten2* t = d->PlanIndex >= 0 ? m_ctx.planOf(static_cast<std::size_t>(d->PlanIndex)) : nullptr)
            DecodeSelectionSet(*t, p.FreieKlassenText, EntityKind::Classes, d->FreieKlassen);
    ApplyExamPlanToDays(m_ctx, p, &messages);
    CountExamSupervisions(m_ctx, p);
}

void ExamPlannerModel::SetTeachersWithoutSupervision(const TAuswahlMenge& names)
{
    tpruefung& p = *m_plan;
    p.OhneAufsicht = names;
    // Writes the names in the form refreshPlanSets reads back, each followed by a bar, as in
    // "AB|CD|". The day plans are not touched.
    p.OhneAufsichtText.clear();
    for (std::size_t n = 1; n <= p.Namen.size(); ++n)
        if (IsSetMember(n, names))
            p.OhneAufsichtText += p.Namen[n - 1] + "|";
}

std::string ExamPlannerModel::TeachersWithoutSupervisionText() const
{
    std::string text = m_plan->OhneAufsichtText;
    std::replace(text.begin(), text.end(), '|', ' ');
    return exam_planner::trimmed(text);
}

// Turns the 1-based day into its entry, with null for 0 or a number past the end; the editing
// methods rely on that null to do nothing without a selection. The plan keeps ownership, so the
// pointer must not outlive the day.
TPruefungstag* ExamPlannerModel::examDay(std::size_t day) const
{
    return day >= 1 && day <= m_plan->Tage.size() ? m_plan->Tage[day - 1].get() : nullptr;
}

const tdaten2* ExamPlannerModel::timetableOfDay(std::size_t day) const
{
    const TPruefungstag* d = examDay(day);
    return d && d->PlanIndex >= 0 ? m_ctx.planOf(static_cast<std::size_t>(d->PlanIndex)) : nullptr;
}

std::vector<std::string> ExamPlannerModel::DayTabs() const
{
    std::vector<std::string> tabs;
    for (const auto& d : m_plan->Tage) {
        const int wd = DayOfWeek(d->Datum);
        const tdaten2* p = m_plan->Plan;
        // The weekday name is put in front only when the timetable's week contains that day;
        // otherwise the tab shows the date alone.
        std::string tab = p && wd <= p->TageZahl ? std::string(p->Tage[static_cast<std::size_t>(wd)].Name.view()) + " " : "";
        tabs.push_back(tab + exam_planner::dayMonth(d->Datum));
    }
    return tabs;
}

void ExamPlannerModel::SelectDay(std::size_t day)
{
    m_day = day <= m_plan->Tage.size() ? day : 0;
    TPruefungstag* d = examDay(m_day);
    if (!d) {
        m_exam = 0;
        return;
    }
    RefreshExamSupervisors(m_ctx, *m_plan, d->Datum);
    // The exam selection is kept by number while it still fits. Otherwise, or if none was
    // selected, it becomes the first exam: 5 with three exams left turns into 1, and into 0 on a
    // day without exams.
    if (m_exam > d->Pruefungen.size() || (m_exam == 0 && !d->Pruefungen.empty()))
        m_exam = d->Pruefungen.empty() ? 0 : 1;
}

void ExamPlannerModel::SelectExam(std::size_t exam)
{
    TPruefungstag* d = examDay(m_day);
    // Unlike in SelectDay, a number past the end selects no exam rather than the first.
    m_exam = d && exam <= d->Pruefungen.size() ? exam : 0;
    if (d)
        RefreshExamSupervisors(m_ctx, *m_plan, d->Datum);
}

void ExamPlannerModel::applyDay(std::size_t day, std::vector<std::string>* messages)
{
    const TPruefungstag* d = examDay(day);
    if (!d)
        return;
    {
        // Writing the day only adds positions: those no longer needed (a period given up, fewer
        // supervisors, a room no longer an exam room) go first, their supervisors taken out.
        DayHandle h = GetDayPlan(m_ctx, d->Datum);
        if (h && h->Plan) {
            TTagesplan& record = *h;
            bool changed = false;
            // Goes backwards because entries are removed on the way. One removal may shorten the
            // list by more than one, so the check inside the loop skips positions that no longer
            // exist.
            for (std::size_t i = record.EintragZahl; i >= 1; --i) {
                if (i > record.EintragZahl)
                    continue;
                const TVertretungseintrag& e = record.Eintraege[i];
                if (!exam_planner::isSupervision(e))
                    continue;
                const std::size_t exam = FindExamInDay(*d, e.Vertretungsraum);
                const std::size_t p = exam_planner::periodOfSlot(*record.Plan, e.Slot, record.Wochentag);
                const std::size_t k = e.Stundenmaske;
                // For a supervision entry, Stundenmaske holds the number of its position. The
                // entry stays only if its room still has an exam, its slot maps to a period and
                // that position is still marked. After lowering the count from 3 to 2, entries of
                // position 3 fail here.
                const bool needed = exam != 0 && p != 0 && k >= 1 && k <= kExamPositions &&
                                    static_cast<int>(k) <= d->Pruefungen[exam - 1]->Aufsichtszahl &&
                                    d->Pruefungen[exam - 1]->Aufsichten[p][k] != 0;
                if (needed)
                    continue;
                // A copy is passed because the call can change it; 0 afterwards means there is no
                // entry left to delete.
                std::size_t index = i;
                RemoveSubstituteTeacher(m_ctx, record, index, true);
                if (index != 0)
                    DeleteDayEntry(m_ctx, record, index);
                changed = true;
            }
            if (changed)
                h.markChanged();
        }
    }
    // The handle from the cleanup has been released by the end of the block above, before the day
    // is written. The messages pointer may be null.
    ApplyExamDayToDayPlan(m_ctx, *m_plan, d->Datum, messages);
}

void ExamPlannerModel::SetExamRooms(const TAuswahlMenge& rooms, std::vector<std::string>& messages)
{
    TPruefungstag* d = examDay(m_day);
    const tdaten2* t = timetableOfDay(m_day);
    if (!d || !t)
        return;
    // Exams in rooms no longer chosen go with their courses and comment, while those in rooms
    // still chosen keep all their data.
    std::erase_if(d->Pruefungen, [&](const auto& e) { return !IsSetMember(static_cast<std::size_t>(e->Raum), rooms); });
    for (std::size_t r = 1; r <= t->RaeumeZahl; ++r) {
        if (!IsSetMember(r, rooms) || FindExamInDay(*d, static_cast<std::int32_t>(r)) != 0 ||
            d->Pruefungen.size() >= kMaxExamsPerDay)
            continue;
        auto exam = NewExamEntry(*d);
        exam->Raum = static_cast<std::int32_t>(r);
        exam->Datum = d->Datum;
        exam->Aufsichtszahl = d->AufsichtenProRaum;
        // Bit p of Pruefungsstunden stands for period p and bit 0 is unused: a value of 6 means
        // periods 1 and 2. A new exam gets its positions in just those periods.
        for (std::size_t p = 1; p <= kExamPeriods; ++p)
            if (static_cast<std::uint32_t>(d->Pruefungsstunden) >> p & 1u)
                for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max(exam->Aufsichtszahl, 0)) && k <= kExamPositions; ++k)
                    exam->Aufsichten[p][k] = ExamPosition::Exists;
        // Keeps the exams of a day ordered by room number.
        const auto at = std::find_if(d->Pruefungen.begin(), d->Pruefungen.end(),
                                     [&](const auto& e) { return e->Raum > static_cast<std::int32_t>(r); });
        d->Pruefungen.insert(at, std::move(exam));
    }
    applyDay(m_day, &messages);
    SelectDay(m_day);
}

void ExamPlannerModel::SetPeriods(std::int32_t periods, std::int32_t breakBefore, std::int32_t breakAfter,
                                  std::vector<std::string>& messages)
{
    TPruefungstag* d = examDay(m_day);
    if (!d)
        return;
    const std::uint32_t old = static_cast<std::uint32_t>(d->Pruefungsstunden);
    d->Pruefungsstunden = periods;
    d->PauseVor = breakBefore;
    d->PauseNach = breakAfter;
    for (auto& exam : d->Pruefungen)
        for (std::size_t p = 1; p <= kExamPeriods; ++p) {
            // Only periods that were switched on or off are rewritten, so marks in the others
            // survive. From 6 (periods 1 and 2) to 12 (2 and 3), period 1 is cleared, 2 stays as
            // it is and 3 gets new positions.
            const bool was = old >> p & 1u;
            const bool now = static_cast<std::uint32_t>(periods) >> p & 1u;
            if (was == now)
                continue;
            for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max(exam->Aufsichtszahl, 0)) && k <= kExamPositions; ++k)
                exam->Aufsichten[p][k] = now ? ExamPosition::Exists : 0;
        }
    applyDay(m_day, &messages);
    SelectDay(m_day);
}

// Changes only the difference: going from 1 to 3, position 1 keeps its marks, 2 and 3 are created
// in the day's exam periods, and all higher ones are cleared.
void ExamPlannerModel::setPositions(TPruefungstag& day, TPruefungseintrag& exam, int count)
{
    count = std::clamp(count, 0, static_cast<int>(kExamPositions));
    for (std::size_t k = 1; k <= kExamPositions; ++k) {
        const bool added = static_cast<int>(k) > exam.Aufsichtszahl && static_cast<int>(k) <= count;
        const bool dropped = static_cast<int>(k) > count;
        for (std::size_t p = 1; p <= kExamPeriods; ++p) {
            if (added)
                exam.Aufsichten[p][k] = (static_cast<std::uint32_t>(day.Pruefungsstunden) >> p & 1u) ? ExamPosition::Exists : 0;
            else if (dropped)
                exam.Aufsichten[p][k] = 0;
        }
    }
    // Set last, because the loop compares with the old count to tell new positions from existing
    // ones.
    exam.Aufsichtszahl = count;
}

void ExamPlannerModel::SetPositionsPerRoom(int count)
{
    TPruefungstag* d = examDay(m_day);
    if (!d)
        return;
    // The day's default is at least 1, whereas SetPositionsOfExam can bring a single exam down to
    // 0. The new default replaces any count set for a single exam of this day.
    d->AufsichtenProRaum = std::clamp(count, 1, static_cast<int>(kExamPositions));
    for (auto& exam : d->Pruefungen)
        setPositions(*d, *exam, d->AufsichtenProRaum);
    applyDay(m_day, nullptr);
    SelectDay(m_day);
}

void ExamPlannerModel::SetPositionsOfExam(int count)
{
    TPruefungstag* d = examDay(m_day);
    if (!d || m_exam == 0)
        return;
    // The index needs no upper check here because SelectDay and SelectExam keep m_exam within the
    // day's list.
    setPositions(*d, *d->Pruefungen[m_exam - 1], count);
    applyDay(m_day, nullptr);
    SelectDay(m_day);
}

void ExamPlannerModel::SetDayFreeClasses(const TAuswahlMenge& classes)
{
    TPruefungstag* d = examDay(m_day);
    if (!d)
        return;
    // Applies to this day alone. The plan's own set and text stay as they are, so a later
    // SetFreeClasses overwrites this choice.
    d->FreieKlassen = classes;
    applyDay(m_day, nullptr);
    CountExamSupervisions(m_ctx, *m_plan);
}

TAuswahlMenge ExamPlannerModel::CourseOffer() const
{
    TAuswahlMenge offer;
    const TPruefungstag* d = examDay(m_day);
    const tdaten2* t = timetableOfDay(m_day);
    if (!d || !t)
        return offer;
    // Offers the units whose class is among the day's FreieKlassen, by their numbers in that day's
    // timetable.
    for (std::size_t u = 1; u <= t->EinheitenZahl; ++u)
        if (const TEinheit* unit = t->unit(u); unit && IsSetMember(unit->Klasse, d->FreieKlassen))
            IncludeSetMember(u, offer);
    return offer;
}

void ExamPlannerModel::SetCourses(const TAuswahlMenge& units)
{
    TPruefungstag* d = examDay(m_day);
    const tdaten2* t = timetableOfDay(m_day);
    if (!d || !t || m_exam == 0)
        return;
    TPruefungseintrag& exam = *d->Pruefungen[m_exam - 1];
    exam.Einheiten = units;
    // Teachers and subjects are derived from the units, so they have to be collected again
    // whenever the units change.
    CollectExamTeachersAndSubjects(*t, exam);
}

void ExamPlannerModel::SetComment(const std::string& text)
{
    TPruefungstag* d = examDay(m_day);
    if (d && m_exam != 0)
        d->Pruefungen[m_exam - 1]->Text = text.substr(0, 50);
}

// Writes the main file first and then, if the option is on and a folder is set, a second copy. A
// false result can therefore mean that only the copy failed and the main file is already written;
// the error text tells which.
bool ExamPlannerModel::Save(std::string& error) const
{
    const std::filesystem::path file = m_ctx.Optionen.vtpfad / "pruefung.vt";
    if (!SaveExamFile(m_ctx, *m_plan, file, &error)) {
        error = "Die Pr\xFC" "fungsaufsichten konnten nicht gespeichert werden (" + file.string() + "): " + error;
        return false;
    }
    if (m_ctx.Optionen.Mitsicherung && !m_ctx.Optionen.vtpfadsic.empty()) {
        const std::filesystem::path copy = m_ctx.Optionen.vtpfadsic / "pruefung.vt";
        if (!SaveExamFile(m_ctx, *m_plan, copy, &error)) {
            error = "Die Sicherungskopie der Pr\xFC" "fungsaufsichten konnte nicht geschrieben werden (" +
                    copy.string() + "): " + error;
            return false;
        }
    }
    return true;
}

namespace {
// The rows are found by the numeric value of ExamSplitter, so their order must match that
// enumeration. After the key come the default, the lowest and the highest value.
constexpr ExamSplitterSetting kSplitters[] = {
    {"Splitallg", 260, 40, 1000},   {"Splitlliste1", 400, 100, 1000}, {"Splitlliste2", 200, 30, 1000},
    {"Splitvor", 150, 30, 1000},    {"Splitvor2", 180, 30, 1000},     {"Splittag", 200, 40, 1000},
};
} // namespace

const ExamSplitterSetting& ExamSplitterSettingOf(ExamSplitter which)
{
    return kSplitters[static_cast<std::size_t>(which)];
}

int ReadExamSplitter(const tnewinifile& ini, ExamSplitter which)
{
    const ExamSplitterSetting& s = ExamSplitterSettingOf(which);
    // Limits the stored value on reading too, so a changed ini file cannot push a splitter out of
    // range: 5 for Splitvor comes back as 30.
    return ClampInt(ini.ReadInteger("Pruefung", s.key, s.fallback), s.low, s.high);
}

void WriteExamSplitter(tnewinifile& ini, ExamSplitter which, int value)
{
    const ExamSplitterSetting& s = ExamSplitterSettingOf(which);
    ini.WriteInteger("Pruefung", s.key, ClampInt(value, s.low, s.high));
}

} // namespace korva
