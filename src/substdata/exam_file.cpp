/*
 * Reads and writes the exam plan as a text file of marked sections and keeps the plan's lookups
 * and supervisor table up to date. LoadExamFile passes the content to ParseExamFileText, which
 * builds extra rooms, days and exams in that order, since each part relies on the one before. Who
 * supervises is not stored in the file: RefreshExamSupervisors takes it from the day records after
 * parsing. SaveExamFile writes the text of BuildExamFileText, and first keeps a copy of an
 * existing file that looks damaged. The numbers returned by the lookups count from 1, with 0 for
 * not found.
 */
#include "substdata/exam_file.h"

#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <charconv>

namespace korva {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "pruefung.vt";
constexpr std::uintmax_t kMaxExamFileBytes = 4u << 20;
// Applied when reading; an exam text longer than this is cut.
constexpr std::size_t kMaxExamText = 50;

enum class Section { None, Plan, ExtraRooms, Units, Days, Rooms };

// The whole line must equal the marker. An unknown marker gives None, and the parser then skips
// the lines up to the next known one.
Section sectionOf(std::string_view line)
{
    if (line == "--Pr\xFC" "fung--")
        return Section::Plan;
    if (line == "--Zusatzr\xE4ume--")
        return Section::ExtraRooms;
    if (line == "--Einheiten--")
        return Section::Units;
    if (line == "--Tage--")
        return Section::Days;
    if (line == "--R\xE4ume--")
        return Section::Rooms;
    return Section::None;
}

// Quoted fields separated by commas; a line without quotes is split at "|".
std::vector<std::string> parseFields(std::string_view line)
{
    std::vector<std::string> fields;
    // The split at bars keeps empty parts, so a||b gives three fields and the later field numbers
    // stay right.
    if (line.find('"') == std::string_view::npos) {
        std::size_t pos = 0;
        while (true) {
            const std::size_t bar = line.find('|', pos);
            fields.emplace_back(line.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos));
            if (bar == std::string_view::npos)
                break;
            pos = bar + 1;
        }
        return fields;
    }
    std::string_view rest = line;
    while (true) {
        // Anything between a closing and the next opening quote is skipped, so a comma counts as
        // text inside quotes and as separator outside. An empty pair of quotes still yields an
        // empty field.
        const std::size_t open = rest.find('"');
        if (open == std::string_view::npos)
            break;
        rest.remove_prefix(open + 1);
        const std::size_t close = rest.find('"');
        // Without a closing quote the rest of the line becomes the last field.
        if (close == std::string_view::npos) {
            fields.emplace_back(rest);
            break;
        }
        fields.emplace_back(rest.substr(0, close));
        rest.remove_prefix(close + 1);
    }
    return fields;
}

// Field numbers start at 1. A missing field, one without a leading number, or one too large for 64
// bits gives the fallback; text after the number is ignored, so "12x" reads as 12.
std::int32_t numberField(const std::vector<std::string>& fields, std::size_t n, std::int32_t fallback = 0)
{
    if (n == 0 || n > fields.size())
        return fallback;
    const std::string& f = fields[n - 1];
    const char* begin = f.data();
    const char* end = f.data() + f.size();
    while (begin != end && *begin == ' ')
        ++begin;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc{} || ptr == begin)
        return fallback;
    // Values that fit 64 but not 32 bits are held at the limit: 3000000000 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string text(const std::vector<std::string>& fields, std::size_t n)
{
    return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
}

// The fields a and b become "a","b" with a line break, the form that parseFields takes apart
// again.
std::string quoted(const std::vector<std::string>& fields)
{
    std::string line = "\"";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += "\",\"";
        // A quote inside a field would end it early when read back.
        std::string f = fields[i];
        std::replace(f.begin(), f.end(), '"', '\'');
        line += f;
    }
    return line + "\"\r\n";
}

tdaten2* dayTimetable(const SubstContext& ctx, const TPruefungstag& day)
{
    // A negative index marks a day without timetable; it must not reach the cast, which would turn
    // it into a huge number.
    return day.PlanIndex >= 0 ? ctx.planOf(static_cast<std::size_t>(day.PlanIndex)) : nullptr;
}

} // namespace

// The plan starts as a single day, the working date, and refers to the given timetable without
// copying it.
std::unique_ptr<tpruefung> NewExamPlan(const SubstContext& ctx, tdaten2* timetable)
{
    auto plan = std::make_unique<tpruefung>();
    plan->Von = plan->Bis = ctx.Arbeitsdatum;
    plan->Plan = timetable;
    return plan;
}

// Takes over the plan's defaults; the date, the timetable index and the exam periods are left for
// the caller to set.
std::unique_ptr<TPruefungstag> NewExamDay(const tpruefung& plan)
{
    auto day = std::make_unique<TPruefungstag>();
    day->AufsichtenProRaum = plan.AufsichtenProRaum;
    day->FreieKlassen = plan.FreieKlassen;
    return day;
}

// Copies date and number of supervisors from the day, so both must be set there before its exams
// are created.
std::unique_ptr<TPruefungseintrag> NewExamEntry(const TPruefungstag& day)
{
    auto exam = std::make_unique<TPruefungseintrag>();
    exam->Datum = day.Datum;
    exam->Aufsichtszahl = day.AufsichtenProRaum;
    return exam;
}

// Names are compared after the cut to 7 characters, so two names with the same first seven share
// one number. The result is 0 when the name is unknown and may not be added, or when the list is
// full.
std::size_t FindOrAddExamTeacherName(tpruefung& plan, std::string_view shortName, bool add)
{
    const std::string name(shortName.substr(0, 7));
    for (std::size_t i = plan.Namen.size(); i >= 1; --i)
        if (plan.Namen[i - 1] == name)
            return i;
    if (!add || plan.Namen.size() >= kMaxExamTeacherNames)
        return 0;
    plan.Namen.push_back(name);
    return plan.Namen.size();
}

std::size_t FindExamDay(const tpruefung& plan, std::int32_t date)
{
    // Searches from the end, so the last of several days with the same date would win; the parser
    // keeps dates unique.
    for (std::size_t i = plan.Tage.size(); i >= 1; --i)
        if (plan.Tage[i - 1]->Datum == date)
            return i;
    return 0;
}

std::size_t FindExamInDay(const TPruefungstag& day, std::int32_t room)
{
    for (std::size_t i = day.Pruefungen.size(); i >= 1; --i)
        if (day.Pruefungen[i - 1]->Raum == room)
            return i;
    return 0;
}

// Derives both sets from the exam's units alone. It has to run again after each change of the
// units, because RefreshExamSupervisors judges the supervisors by these sets.
void CollectExamTeachersAndSubjects(const tdaten2& timetable, TPruefungseintrag& exam)
{
    ClearSet(exam.Lehrer);
    ClearSet(exam.Faecher);
    for (std::size_t u = 1; u <= timetable.EinheitenZahl; ++u) {
        const TEinheit* unit = timetable.unit(u);
        if (!unit || !IsSetMember(u, exam.Einheiten))
            continue;
        if (unit->Lehrer)
            IncludeSetMember(unit->Lehrer, exam.Lehrer);
        if (unit->Fach)
            IncludeSetMember(unit->Fach, exam.Faecher);
    }
}

// True means that n names an extra room of the plan, not that the timetable has it now: with an
// empty short name or 250 rooms none is added.
bool AddExtraRoomToTimetable(const tpruefung& plan, tdaten2& timetable, std::size_t n)
{
    if (n < 1 || n > plan.Zusatzraeume.size())
        return false;
    const TZusatzraum& extra = plan.Zusatzraeume[n - 1];
    int room = FindEntityIndexByName(timetable, EntityKind::Rooms, extra.Kuerzel.view());
    // A new room is taken to be the last one, so its index is the raised room count.
    if (room <= 0 && !extra.Kuerzel.empty() && timetable.RaeumeZahl < 250 && AddRoom(timetable, extra.Kuerzel.view()))
        room = timetable.RaeumeZahl;
    // A room found by its short name also has its long name and plan name overwritten.
    if (TRaum* r = room > 0 ? timetable.room(static_cast<std::size_t>(room)) : nullptr) {
        r->Langname = extra.Langname.view();
        r->Planname = extra.Planname.view();
    }
    return true;
}

// The reverse of ApplyExamDayToDayPlan: it rebuilds the table of periods and positions from the
// supervision entries of the date. Nothing happens if the plan has no such day or the day record
// has no timetable. The exams' teacher and subject sets must have been collected before.
void RefreshExamSupervisors(SubstContext& ctx, tpruefung& plan, std::int32_t date)
{
    const std::size_t d = FindExamDay(plan, date);
    if (d == 0)
        return;
    TPruefungstag& examDay = *plan.Tage[d - 1];
    DayHandle day = GetDayPlan(ctx, date);
    if (!day || !day->Plan)
        return;
    const tdaten2& timetable = *day->Plan;
    for (auto& exam : examDay.Pruefungen) {
        // Positions are cleared first, so one without an entry in the day record ends up as 0, not
        // existing.
        for (auto& row : exam->Aufsichten)
            row.fill(0);
        for (std::size_t i = 1; i <= day->EintragZahl; ++i) {
            const TVertretungseintrag& e = day->Eintraege[i];
            constexpr std::uint32_t kExamSupervisionBits =
                EntryFlag::Exam | EntryFlag::SpecialHour | EntryFlag::Supervision | EntryFlag::Absence;
            // Exam must be the only one of these four bits that is set, which excludes the exam
            // absences of classes and rooms. The slot is checked before it serves as an index
            // below.
            if ((e.Flags & kExamSupervisionBits) != EntryFlag::Exam || e.Vertretungsraum != exam->Raum || e.Slot == 0 ||
                e.Slot > kMaxSlots || e.Stundenmaske < 1 || e.Stundenmaske > 9)
                continue;
            const std::size_t period = timetable.SlotStunde[e.Slot];
            if (period < 1 || period > kExamPeriods)
                continue;
            // An entry without substitute leaves the position open, with just this bit. If the
            // substitute of position 2 in period 3 teaches one of the exam's units, cell [3][2]
            // gets Exists, OwnTeacher and Assigned.
            std::int16_t cell = ExamPosition::Exists;
            if (e.Vertreter != 0) {
                if (IsSetMember(e.Vertreter, exam->Lehrer))
                    cell |= ExamPosition::OwnTeacher;
                cell |= ExamPosition::Assigned;
                // One lesson of the substitute in any of the exam's subjects is enough, so the
                // search stops at the first hit.
                for (std::size_t f = 1; f <= timetable.FaecherZahl; ++f)
                    if (IsSetMember(f, exam->Faecher) && FindNextLessonUnit(timetable, e.Vertreter, 0, f, 1) != 0) {
                        cell |= ExamPosition::SubjectTeacher;
                        break;
                    }
            }
            exam->Aufsichten[period][e.Stundenmaske] = cell;
        }
    }
}

fs::path ExamFilePath(const SubstContext& ctx)
{
    // The data folder has priority. If neither folder has the file, its path is still returned, so
    // that a new file is created there.
    const fs::path inData = ctx.Optionen.vtpfad / kFileName;
    std::error_code ec;
    if (fs::exists(inData, ec) || ctx.Programmordner.empty())
        return inData;
    const fs::path inProgram = ctx.Programmordner / kFileName;
    return fs::exists(inProgram, ec) ? inProgram : inData;
}

std::string BuildExamFileText(const SubstContext& ctx, const tpruefung& plan)
{
    std::string out = "--Pr\xFC" "fung--\r\n";
    // The parser finds fields by position, so this order must match its field numbers. The third
    // field, the number of names, is not read back; the names come from the timetables of the
    // days.
    out += quoted({std::to_string(plan.Von), std::to_string(plan.Bis), std::to_string(plan.Namen.size()),
                   std::to_string(plan.AufsichtenProRaum),
                   plan.Plan ? EncodeSelectionSet(*plan.Plan, plan.FreieKlassen, EntityKind::Classes) : std::string(),
                   plan.OhneAufsichtText});
    out += "--Zusatzr\xE4ume--\r\n";
    for (const TZusatzraum& r : plan.Zusatzraeume)
        out += quoted({r.Kuerzel.str(), r.Planname.str(), r.Langname.str()});
    out += "--Tage--\r\n";
    for (const auto& day : plan.Tage) {
        const tdaten2* t = dayTimetable(ctx, *day);
        // Class and unit sets can only be turned into text with a timetable, so a day without one
        // is left out here and again among the rooms.
        if (!t)
            continue;
        out += quoted({std::to_string(day->Datum), std::to_string(day->AufsichtenProRaum),
                       std::to_string(day->Pruefungsstunden), std::to_string(day->PauseVor),
                       EncodeSelectionSet(*t, day->FreieKlassen, EntityKind::Classes), std::to_string(day->PauseNach)});
    }
    out += "--R\xE4ume--\r\n";
    // Exams follow in a section of their own, and each repeats the date of its day, by which the
    // parser assigns it.
    for (const auto& day : plan.Tage) {
        const tdaten2* t = dayTimetable(ctx, *day);
        if (!t)
            continue;
        for (const auto& exam : day->Pruefungen) {
            const TRaum* room = t->room(static_cast<std::size_t>(std::max(exam->Raum, 0)));
            out += quoted({std::to_string(day->Datum), room ? room->Kuerzel.str() : std::string(),
                           std::to_string(exam->Aufsichtszahl),
                           EncodeSelectionSet(*t, exam->Einheiten, EntityKind::UnitsByNames), exam->Text});
        }
    }
    return out;
}

// Rebuilds days and extra rooms from the text; whatever stands before a usable header is dropped.
// The steps after the line loop need all days and exams to be in place.
void ParseExamFileText(SubstContext& ctx, tpruefung& plan, std::string_view fileText)
{
    plan.Tage.clear();
    plan.Zusatzraeume.clear();
    Section section = Section::None;
    bool headerRead = false;
    bool valid = false;
    for (const std::string_view line : platform::splitLines(fileText, platform::LineEnds::Lf)) {
        if (line.substr(0, 2) == "--") {
            section = sectionOf(line);
            continue;
        }
        if (section == Section::None || section == Section::Units)
            continue;
        if (section == Section::Plan) {
            // The first line that is not empty is the header; later ones in this section are
            // ignored.
            if (headerRead || line.empty())
                continue;
            headerRead = true;
            const std::vector<std::string> f = parseFields(line);
            plan.Von = numberField(f, 1);
            plan.Bis = numberField(f, 2);
            plan.AufsichtenProRaum = numberField(f, 4, plan.AufsichtenProRaum);
            plan.FreieKlassenText = text(f, 5);
            plan.OhneAufsichtText = text(f, 6);
            if (plan.Plan)
                DecodeSelectionSet(*plan.Plan, plan.FreieKlassenText, EntityKind::Classes, plan.FreieKlassen);
            const TSchuljahr& year = ctx.Schuljahr;
            // The start is moved into the school year first, then the end is limited by the start,
            // the year and the greatest length: from 1000 to 1100 becomes 1000 to 1042 in a year
            // that reaches that far.
            plan.Von = std::min(std::max(plan.Von, year.von), year.bis);
            plan.Bis = std::max(plan.Bis, plan.Von);
            // Without a school year its end is the largest date: the 43-day cut must not overflow.
            const std::int64_t longest = std::int64_t{plan.Von} + static_cast<std::int64_t>(kMaxExamDays) - 1;
            plan.Bis = static_cast<std::int32_t>(std::min<std::int64_t>({plan.Bis, year.bis, longest}));
            // Until a valid range is known the lines of the other sections are skipped, because
            // days are checked against it.
            valid = plan.Von >= 1 && plan.Bis >= plan.Von;
            continue;
        }
        if (!valid)
            continue;
        // An empty or refused line ends its section.
        bool refused = line.empty();
        const std::vector<std::string> f = refused ? std::vector<std::string>{} : parseFields(line);
        if (!refused && section == Section::ExtraRooms) {
            const std::string name = text(f, 1);
            const int existing = plan.Plan && !name.empty()
                                     ? FindEntityIndexByName(*plan.Plan, EntityKind::Rooms, name)
                                     : -1;
            // A room of the timetable below this bound may not be redefined as an extra room. With
            // 40 rooms, numbers 1 to 33 are refused and 34 to 40 accepted; the signed cast keeps
            // small counts from wrapping.
            const bool realRoom = plan.Plan && existing > 0 && existing < static_cast<int>(plan.Plan->RaeumeZahl) - 6;
            if (name.empty() || realRoom || plan.Zusatzraeume.size() >= kMaxExtraExamRooms) {
                refused = true;
            } else {
                TZusatzraum room;
                room.Kuerzel = std::string_view(name).substr(0, 5);
                room.Planname = std::string_view(text(f, 2)).substr(0, 7);
                room.Langname = std::string_view(text(f, 3)).substr(0, 30);
                plan.Zusatzraeume.push_back(room);
            }
        } else if (!refused && section == Section::Days) {
            const std::int32_t date = numberField(f, 1);
            // A day outside the plan's range also ends the section, so the days after it are not
            // read.
            if (date < plan.Von || date > plan.Bis || plan.Tage.size() >= kMaxExamDays) {
                refused = true;
            } else if (FindExamDay(plan, date) != 0) {
                // Every exam day has its own date; a repeated one would get the rooms of both.
            } else {
                auto day = NewExamDay(plan);
                day->Datum = date;
                day->PlanIndex = static_cast<std::int32_t>(GetPlanIndexForDate(ctx, date));
                day->AufsichtenProRaum = numberField(f, 2, plan.AufsichtenProRaum);
                day->Pruefungsstunden = numberField(f, 3);
                day->PauseVor = numberField(f, 4);
                day->PauseNach = numberField(f, 6);
                if (DayHandle record = GetDayPlan(ctx, date); record && record->Plan) {
                    tdaten2& t = *record->Plan;
                    // Maps the teacher numbers of this day's timetable to the plan's common name
                    // list, so that teachers can be recognised on days with different timetables.
                    for (std::size_t l = 1; l <= t.LehrerZahl && l <= kMaxExamTeacherNames; ++l)
                        if (const TLehrer* teacher = t.teacher(l))
                            day->Namenszuordnung[l] =
                                static_cast<std::int32_t>(FindOrAddExamTeacherName(plan, teacher->Kuerzel.view(), true));
                    // The first day's timetable becomes that of the plan, so the free classes are
                    // decoded again with its numbers.
                    if (plan.Tage.empty()) {
                        plan.Plan = &t;
                        DecodeSelectionSet(t, plan.FreieKlassenText, EntityKind::Classes, plan.FreieKlassen);
                    }
                    DecodeSelectionSet(t, text(f, 5), EntityKind::Classes, day->FreieKlassen);
                    DecodeSelectionSet(t, plan.OhneAufsichtText, EntityKind::Teachers, day->OhneAufsicht);
                    // The extra rooms must be in the timetable before the room lines are read, as
                    // those look up their room by name.
                    for (std::size_t n = 1; n <= plan.Zusatzraeume.size(); ++n)
                        AddExtraRoomToTimetable(plan, t, n);
                }
                plan.Tage.push_back(std::move(day));
            }
        } else if (!refused && section == Section::Rooms) {
            const std::int32_t date = numberField(f, 1);
            if (date >= 1) {
                for (auto& day : plan.Tage) {
                    const tdaten2* t = dayTimetable(ctx, *day);
                    // A line whose date matches no day, or whose room the timetable does not know,
                    // is dropped without ending the section.
                    if (day->Datum != date || day->Pruefungen.size() >= kMaxExamsPerDay || !t)
                        continue;
                    const int room = FindEntityIndexByName(*t, EntityKind::Rooms, text(f, 2));
                    if (room <= 0)
                        continue;
                    auto exam = NewExamEntry(*day);
                    exam->Raum = room;
                    exam->Aufsichtszahl = numberField(f, 3);
                    DecodeSelectionSet(*t, text(f, 4), EntityKind::UnitsByNames, exam->Einheiten);
                    exam->Text = text(f, 5).substr(0, kMaxExamText);
                    // Needs the units decoded two lines above.
                    CollectExamTeachersAndSubjects(*t, *exam);
                    day->Pruefungen.push_back(std::move(exam));
                }
            }
        }
        if (refused)
            section = sectionOf(line);
    }
    // Runs once all exams have their rooms and sets, since each entry of a day record is assigned
    // by its room.
    for (auto& day : plan.Tage)
        RefreshExamSupervisors(ctx, plan, day->Datum);
    // The names become numbers in the plan's list, which is filled while the days are read. Names
    // not found there are left out and not added.
    ClearSet(plan.OhneAufsicht);
    const char separator = plan.OhneAufsichtText.find('\xFE') != std::string::npos ? '\xFE' : '|';
    std::size_t pos = 0;
    const std::string& names = plan.OhneAufsichtText;
    // With AB|CD the parts are 0 to 2 and 3 to 5, then pos is 6 and the loop ends; empty parts are
    // skipped.
    while (pos <= names.size()) {
        std::size_t end = names.find(separator, pos);
        if (end == std::string::npos)
            end = names.size();
        if (end > pos)
            if (const std::size_t n = FindOrAddExamTeacherName(plan, std::string_view(names).substr(pos, end - pos), false))
                IncludeSetMember(n, plan.OhneAufsicht);
        pos = end + 1;
    }
}

// Looks for two signs of damage: a zero byte, or a last line without line break. The result is
// empty if neither is found, otherwise a phrase that SaveExamFile puts into its own sentences
// after the subject.
std::string ExamFileDamage(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return "enth\xE4lt unlesbare Zeichen";
    // The file is always written with a line break after its last line (an empty one holds nothing to lose).
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        return "endet mitten in einer Zeile (abgeschnitten)";
    return {};
}

bool LoadExamFile(SubstContext& ctx, tpruefung& plan, const fs::path& file, std::string* damage)
{
    if (damage)
        damage->clear();
    std::error_code ec;
    // A file that does not exist is no error: it gives a plan without days and extra rooms. False
    // is kept for one that cannot be read.
    if (!fs::exists(file, ec)) {
        plan.Tage.clear();
        plan.Zusatzraeume.clear();
        return true;
    }
    const auto content = platform::readWholeFile(file, kMaxExamFileBytes);
    if (!content) {
        plan.Tage.clear();
        plan.Zusatzraeume.clear();
        return false;
    }
    // Damage is reported, but the text is still parsed, so the plan gets what can be read.
    if (damage)
        *damage = ExamFileDamage(*content);
    ParseExamFileText(ctx, plan, *content);
    return true;
}

bool SaveExamFile(const SubstContext& ctx, const tpruefung& plan, const fs::path& file, std::string* error)
{
    // The exam plan is shared by every workstation of the data folder.
    if (ctx.isSubstitutionPlanner() && !ctx.MayWriteSharedData()) {
        if (error)
            *error = "Ein anderer Benutzer besitzt gegenw\xE4rtig die Schreibrechte.";
        return false;
    }
    std::error_code ec;
    // The file on disk is checked again at this point, because the plan in memory may lack what
    // could not be read from it.
    if (fs::is_regular_file(file, ec)) {
        const auto old = platform::readWholeFile(file, kMaxExamFileBytes);
        const std::string damage = old ? ExamFileDamage(*old) : std::string();
        if (!damage.empty()) {
            const fs::path copy = KeepCopyInBackupFolder(ctx, file, file.filename().string());
            // Without a copy the old content would be lost for good, so saving stops before
            // anything is written.
            if (copy.empty()) {
                if (error)
                    *error = "Die Datei " + damage + "; von ihr konnte keine Kopie angelegt werden, damit nichts "
                             "verloren geht, wird sie nicht \xFC" "berschrieben.";
                return false;
            }
            ShowWarning("Die Pr\xFC" "fungsdatei " + file.string() + " " + damage +
                        "; was in ihr nicht gelesen werden konnte, fehlt auch beim Speichern.\r\nDie Datei, wie sie war, "
                        "wurde aufbewahrt als\r\n" + copy.string());
        }
    }
    const platform::FileResult result = platform::writeFileAtomically(file, BuildExamFileText(ctx, plan));
    if (!result && error)
        *error = result.error;
    return result.ok;
}

} // namespace korva
