// Lessons of the other program into lesson units: the GPN lesson record, the units and their
// coupling, and the placing at the lesson's times with every collision reported.

#include "exchange_timetable/untis_import.h"

#include "basedata/unit_settings.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace korva::exchange {

namespace {

// Turns one lesson of the UNTIS export into coupled lesson units and enters them in the timetable.
// The reader collects the lines that follow a lesson head into an UntisLesson, whose assignments
// name teachers, classes, subjects and rooms by their 1-based position in the lesson's own lists.
// finishLesson then takes it further: a refused lesson stops there, any other has its units built
// and coupled first and its times placed last, because placing looks the units up again in the
// plan. The UntisLesson carries the state between these steps, and problems are reported through
// addLine instead of ending the import.
int lessonNumberAt(std::string_view text, std::size_t pos, std::size_t len, int def)
{
    if (pos < 1 || pos > text.size())
        return def;
    return ParseUntisInt(text.substr(pos - 1, len), def);
}

// Columns count from 1. A column past the end of a short line gives '\0', so a flag that is
// compared with '1' reads as not set.
char lessonCharAt(std::string_view text, std::size_t pos) { return pos >= 1 && pos <= text.size() ? text[pos - 1] : '\0'; }

// Fields count from 1. The result refers into f or to the static empty string, so it must not
// outlive f.
const std::string& lessonField(const std::vector<std::string>& f, std::size_t n)
{
    static const std::string empty;
    return n >= 1 && n <= f.size() ? f[n - 1] : empty;
}

// Entry n (1-based) of a lesson list, 0 when there is none.
std::uint16_t listAt(const std::vector<std::uint16_t>& list, int n)
{
    return n >= 1 && static_cast<std::size_t>(n) <= list.size() ? list[static_cast<std::size_t>(n) - 1] : 0;
}

} // namespace

// Reads the lesson whose head is line index and returns the index of the first line it has not
// consumed, which is where the caller goes on. With an unusable number that is index + 1, and
// nothing is built. Otherwise the lines starting with \"U\" directly after the head belong to the
// lesson, and they are used in file order: an assignment line sees just the list entries read
// before it.
std::size_t UntisImport::readGpnLesson(std::size_t index)
{
    UntisLesson lesson;
    const auto head = lineFields(index);
    // The number must fit 16 bits for the lesson key table. Text that is no number, and negative
    // values, end as 0 and are refused below; 70000 would become 65535.
    lesson.number = static_cast<std::uint32_t>(std::clamp(head.size() >= 2 ? ParseUntisInt(lessonField(head, 2), 0) : 0, 0, 65535));
    if (lesson.number == 0) {
        addLine(kUntisError, index, 0,
                "Ung\xFCltige Unterrichtsnummer" + (lessonField(head, 2).empty() ? std::string() : " " + lessonField(head, 2))
                    + ". Sie ist keine Zahl \xFC" "ber 0; der Unterricht wird nicht \xFC" "bernommen. Den Unterricht in UNTIS "
                      "pr\xFC" "fen und neu exportieren.");
        return index + 1;
    }
    const int nr = static_cast<int>(lesson.number);
    const std::string noClassText = "Keine Klasse vorhanden und eintragbar. Der Unterricht hat keine Klasse, und eine "
                                    "Ersatzklasse kann nicht angelegt werden "
                                    "(h\xF6" "chstens " + std::to_string(kMaxKlassen) + " Klassen); der Unterricht wird nicht "
                                    "\xFC" "bernommen. In UNTIS eine Klasse eintragen und neu exportieren.";
    std::size_t i = index + 1;
    // A line that consists of \"U\" alone is consumed as well, since its tag matches no branch.
    for (; i < m_lines.size() && m_lines[i].starts_with("U"); ++i) {
        const std::string& line = m_lines[i];
        const std::string tag = line.substr(0, 2);
        if (tag == "UN") {
            // UN has fixed columns of two characters: hours at 3, least doubles at 5, most doubles
            // at 7, block size at 9. \"UN04010202\" gives 4 hours, 1 to 2 doubles and block size
            // 2. Hours of 0 or less are reported and replaced by 2, so the lesson can still be
            // imported.
            lesson.hours = lessonNumberAt(line, 3, 2, 0);
            if (lesson.hours <= 0) {
                addLine(kUntisWarning, i, nr, UntisBadHoursText(line.substr(2, 2)));
                lesson.hours = 2;
            }
            lesson.minDoubles = std::max(0, lessonNumberAt(line, 5, 2, 0));
            lesson.maxDoubles = std::max(0, lessonNumberAt(line, 7, 2, 0));
            // Keeps minDoubles <= maxDoubles: a least of 3 with a most of 2 becomes 2 and 2.
            lesson.minDoubles = std::min(lesson.minDoubles, lesson.maxDoubles);
            lesson.blockSize = std::max(0, lessonNumberAt(line, 9, 2, 0));
        } else if (tag == "Uf" || tag == "Uk" || tag == "Ul" || tag == "Ur") {
            const auto f = UntisLineFields(line);
            // The names stand in every second field, f[2], f[4], f[6] and so on; entry e is at
            // index 2 * e. The loop ends at the last complete entry or at the list limit.
            for (std::size_t e = 1; e <= kUntisLessonListMax && 2 * e + 1 <= f.size(); ++e) {
                const std::string& name = f[2 * e];
                // The assignments refer to the lists by position, so an unknown entry cannot
                // simply be left out: the lesson is refused.
                if (tag == "Uf") {
                    if (const auto n = findSubject(name))
                        lesson.subjects.push_back(n);
                    else {
                        addLine(kUntisWarning, i, nr, UntisUnknownText(kUntisSubjectWords, name, kUntisLessonRefused));
                        lesson.refusals.push_back("unbekanntes Fach " + name);
                        lesson.ok = false;
                    }
                } else if (tag == "Uk") {
                    if (const auto n = findClass(name))
                        lesson.classes.push_back(n);
                    else {
                        addLine(kUntisWarning, i, nr, UntisUnknownText(kUntisClassWords, name, kUntisLessonRefused));
                        lesson.refusals.push_back("unbekannte Klasse " + name);
                        lesson.ok = false;
                    }
                } else if (tag == "Ul") {
                    if (const auto n = findTeacher(name))
                        lesson.teachers.push_back(n);
                    else {
                        addLine(kUntisWarning, i, nr, UntisUnknownText(kUntisTeacherWords, name, kUntisLessonRefused, "Unbekannte Lehrkraft"));
                        lesson.refusals.push_back("unbekannte Lehrkraft " + name);
                        lesson.ok = false;
                    }
                } else {
                    if (const auto n = findRoom(name))
                        lesson.rooms.push_back(n);
                    else
                        addLine(kUntisWarning, i, nr,
                                UntisUnknownText(kUntisRoomWords, name, "der Unterricht wird ohne diesen Raum \xFC" "bernommen"));
                }
            }
        } else if (tag == "Uz") {
            // Indexed by class position from 1 on, so entry 0 stays unused. It starts empty for
            // each assignment line.
            std::vector<bool> marked(kUntisLessonListMax + 1, false);
            // The replacement becomes class 1 of the lesson and is marked for this assignment at
            // once. Later assignment lines find the list filled and create no second one. If no
            // class can be had the list stays empty, the loop at the end of this branch adds no
            // element, and an error has been reported.
            if (lesson.classes.empty()) {
                const std::string name = createReplacementClass();
                if (!name.empty()) {
                    if (const auto n = findClass(name)) {
                        lesson.classes.assign(1, n);
                        marked[1] = true;
                        addLine(kUntisNote, i, nr,
                                "Ersatzklasse " + name + " eingesetzt! Der Unterricht hat keine Klasse. In UNTIS eine Klasse "
                                "eintragen oder die Einheit nach dem Einlesen einer Klasse zuordnen.");
                    } else {
                        addLine(kUntisError, i, nr, noClassText);
                        lesson.classes.clear();
                    }
                } else {
                    addLine(kUntisError, i, nr, noClassText);
                }
            }
            // Columns of an assignment: teacher at 3, first class at 5, last class at 7, subject
            // at 9, room at 11, each two wide and each a position in the lists above. Teacher 1,
            // classes 1 to 3 and subject 2 give three elements, one per class, with the same
            // teacher and subject.
            int t = lessonNumberAt(line, 3, 2, 0);
            const int first = lessonNumberAt(line, 5, 2, 0), last = lessonNumberAt(line, 7, 2, 0);
            const int s = lessonNumberAt(line, 9, 2, 0), r = lessonNumberAt(line, 11, 2, 0);
            // The replacement teacher is appended to the lesson's list and t becomes its position,
            // so the lookup below finds it like a listed teacher. When none can be created t stays
            // 0, the elements get teacher 0, and buildLessonUnits stops at the first of them.
            if (t == 0) {
                const std::string name = createReplacementTeacher();
                if (const auto n = name.empty() ? std::uint16_t{0} : findTeacher(name)) {
                    addLine(kUntisNote, i, nr,
                            "Ersatzlehrkraft " + name + " eingesetzt! Die Zuordnung nennt keine Lehrkraft. In UNTIS eine "
                            "Lehrkraft eintragen oder die Einheit nach dem Einlesen einer Lehrkraft zuordnen.");
                    if (lesson.teachers.size() < kUntisLessonListMax)
                        lesson.teachers.push_back(n);
                    t = static_cast<int>(lesson.teachers.size());
                } else {
                    addLine(kUntisError, i, nr,
                            "Eintrag eines Ersatzlehrers gescheitert. Die Zuordnung nennt keine Lehrkraft, und eine "
                            "Ersatzlehrkraft kann nicht angelegt werden "
                            "(h\xF6" "chstens " + std::to_string(kMaxLehrer) + " Lehrkr\xE4" "fte); der Unterricht wird nicht "
                            "vollst\xE4ndig \xFC" "bernommen. In UNTIS eine Lehrkraft eintragen und neu exportieren.");
                }
            }
            // Classes come as a range or as single numbers. With first 2 and last 4 the positions
            // 2, 3 and 4 are marked; if either bound is 0, the numbers are read from field 9
            // onwards. Both ways are cut to the list limit, which keeps the index inside marked.
            if (first > 0 && last > 0) {
                for (int c = std::max(first, 1); c <= std::min<int>(last, kUntisLessonListMax); ++c)
                    marked[static_cast<std::size_t>(c)] = true;
            } else {
                const auto f = UntisLineFields(line);
                if (f.size() >= 9)
                    for (std::size_t k = 9; k <= f.size(); ++k) {
                        const int c = ParseUntisInt(f[k - 1], 0);
                        if (c >= 1 && c <= static_cast<int>(kUntisLessonListMax))
                            marked[static_cast<std::size_t>(c)] = true;
                    }
            }
            // A subject has no replacement here, unlike the class and the teacher: the whole
            // lesson is refused. Reading goes on, so problems in the remaining lines are reported
            // in the same run.
            if (s == 0) {
                addLine(kUntisError, i, nr,
                        "Ung\xFCltiges Fach in Zuordnung. Die Zuordnung nennt kein Fach; der Unterricht wird nicht \xFC" "bernommen. "
                        "In UNTIS das Fach in der Zuordnung eintragen und neu exportieren.");
                lesson.refusals.push_back("kein Fach in der Zuordnung");
                lesson.ok = false;
            }
            // Numbers that point beyond the lists give 0 here and make the lesson incomplete.
            for (std::size_t c = 1; c <= lesson.classes.size(); ++c)
                if (marked[c] && lesson.elements.size() < kUntisLessonListMax)
                    lesson.elements.push_back({listAt(lesson.teachers, t), lesson.classes[c - 1],
                                               listAt(lesson.subjects, s), r == 0 ? std::uint16_t{0} : listAt(lesson.rooms, r)});
        } else if (tag == "UZ") {
            const auto f = UntisLineFields(line);
            // Without a slash in the second field the line names no time and is ignored.
            if (f.size() >= 2 && f[1].find('/') != std::string::npos) {
                // Times beyond the limit are dropped without a message; the continue moves on to
                // the next line of the lesson.
                if (lesson.times.size() >= kUntisLessonTimesMax)
                    continue;
                UntisLesson::Time time;
                time.fixed = lessonCharAt(line, 3) == '1';
                time.classCollision = lessonCharAt(line, 4) == '1';
                const std::size_t slash = f[1].find('/');
                // \"3/5\" is day 3, period 5. The clamp makes the values fit 8 bits. A time with a
                // 0 is reported but still stored; placeLessonTimes finds no slot for it and leaves
                // it out.
                time.day = static_cast<std::uint8_t>(std::clamp(ParseUntisInt(f[1].substr(0, slash), 0), 0, 255));
                time.period = static_cast<std::uint8_t>(std::clamp(ParseUntisInt(f[1].substr(slash + 1), 0), 0, 255));
                if (time.day == 0 || time.period == 0)
                    addLine(kUntisError, i, nr,
                            "Ung\xFCltige Zeitangabe. Die Zeit \"" + f[1] + "\" nennt keinen Tag oder keine Stunde; diese "
                            "Stunde wird nicht gesetzt. "
                            "Die Zeit in UNTIS berichtigen oder die Stunde nach dem Einlesen im Plan setzen.");
                // rooms[j] belongs to teacher j of the lesson, with entry 0 unused. The rooms
                // start at field 4, so field 5 fills rooms[2], the room of the second teacher. An
                // empty field or an unknown room leaves its 0 in place, which keeps the later
                // rooms with their own teachers.
                time.rooms.assign(51, 0);
                for (std::size_t k = 4; k <= f.size() && k - 3 <= 50; ++k) {
                    if (f[k - 1].empty())
                        continue;
                    if (const auto room = findRoom(f[k - 1]))
                        time.rooms[k - 3] = room;
                    else
                        addLine(kUntisWarning, i, nr,
                                UntisUnknownText(kUntisRoomWords, f[k - 1], "die Stunde " + f[1] + " wird ohne diesen Raum gesetzt",
                                                 "Unbekannter Raum in Verplanung:"));
                }
                lesson.times.push_back(std::move(time));
            }
        }
    }
    finishLesson(lesson);
    return i;
}

// Decides how far a collected lesson gets. Units exist in the plan only after buildLessonUnits, so
// each return before that call leaves the plan without units for this lesson.
void UntisImport::finishLesson(UntisLesson& lesson)
{
    const int nr = static_cast<int>(lesson.number);
    const auto joined = [](const std::vector<std::string>& texts) {
        std::string text;
        for (const std::string& t : texts)
            text += (text.empty() ? "" : ", ") + t;
        return text;
    };
    // The single causes were reported at their lines; this adds one summary that lists them
    // together.
    if (!lesson.ok) {
        if (!lesson.refusals.empty())
            addLine(kUntisWarning, 0, nr,
                    "Der Unterricht wird nicht \xFC" "bernommen: " + joined(lesson.refusals)
                        + ". Die genannten Eintr\xE4ge in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.");
        return;
    }
    // A lesson without assignments ends here with no message from this method, and its ok stays
    // true.
    if (lesson.elements.empty())
        return;
    // False means that a unit could not be appended. A list of assignments that was merely cut
    // short still counts as success, and the lesson goes on to be placed.
    lesson.ok = buildLessonUnits(lesson);
    if (!lesson.ok)
        return;
    // The GPN reader above does not fill unknownClasses, since it refuses a lesson with an unknown
    // class. The known names are listed once each, even when the class list repeats a class.
    if (!lesson.unknownClasses.empty()) {
        std::vector<std::string> known;
        for (const std::uint16_t k : lesson.classes)
            if (const tkla2* c = m_plan->schoolClass(k)) {
                std::string name(c->Kuerzel.view());
                if (std::find(known.begin(), known.end(), name) == known.end())
                    known.push_back(std::move(name));
            }
        addLine(kUntisWarning, 0, nr,
                "Der Unterricht wird nur f\xFCr " + joined(known) + " \xFC" "bernommen, ohne die unbekannten Klassen " +
                    joined(lesson.unknownClasses)
                    + ". Diese Klassen in UNTIS anlegen und neu exportieren oder sie nach dem Einlesen in den Stammdaten "
                      "anlegen und dem Unterricht zuordnen.");
    }
    placeLessonTimes(lesson);
}

// Makes one unit per element, in order, and joins them in a coupling if there is more than one
// element. An element that cannot be used ends the loop but keeps the units made before it. The
// subject of an element may be changed here, and the later steps rely on that change. Returns
// false when no further unit can be appended.
bool UntisImport::buildLessonUnits(UntisLesson& lesson)
{
    tdaten2& plan = *m_plan;
    const int nr = static_cast<int>(lesson.number);
    std::uint16_t coupling = 0;
    if (lesson.elements.size() > 1) {
        const std::string id = ("U" + std::to_string(nr)).substr(0, 7);
        // If no coupling can be added the units are still made, just uncoupled; the number is set
        // back to 0 because it is stored in each unit and tested again for the ring.
        if (AddCoupling(plan, coupling) == 0) {
            addLine(kUntisError, 0, nr,
                    "Keine weitere Kopplung U" + std::to_string(nr) + " m\xF6glich. Der Plan hat schon h\xF6" "chstens "
                        + std::to_string(kMaxKopplungen) + " Kopplungen; die Einheiten des Unterrichts werden ungekoppelt "
                          "\xFC" "bernommen. Nach dem Einlesen nicht benutzte Kopplungen l\xF6schen und die Einheiten von "
                          "Hand koppeln.");
            coupling = 0;
        } else {
            SetCouplingName(plan, coupling, id);
        }
    }
    // Reads all three records without a null check, so it may be called only for an element whose
    // teacher, class and subject exist in the plan. The loop below calls it after its test for
    // zeros.
    const auto tripleText = [&](const UntisLesson::Element& el) {
        return "Lehrkraft " + std::string(plan.teacher(el.teacher)->Kuerzel.view()) + ", Klasse "
             + std::string(plan.schoolClass(el.klasse)->Kuerzel.view()) + " und Fach "
             + std::string(plan.subject(el.subject)->Kuerzel.view());
    };
    const auto lessonOf = [&](const UntisLesson::Element& el) -> int {
        for (const LessonKey& k : m_lessonKeys)
            if (k.teacher == el.teacher && k.klasse == el.klasse && k.subject == el.subject)
                return k.lessonNumber;
        return 0;
    };
    std::vector<std::uint16_t> made;
    for (UntisLesson::Element& el : lesson.elements) {
        // A position beyond a list arrives here as 0: teacher 3 in a lesson with two teachers, for
        // example. The break drops this element and all after it, as the message says.
        if (el.teacher == 0 || el.klasse == 0 || el.subject == 0) {
            addLine(kUntisWarning, 0, nr,
                    "Unvollst\xE4ndiger Unterricht " + std::to_string(nr) + ". Eine Zuordnung des Unterrichts verweist auf eine "
                    "Lehrkraft, eine Klasse oder ein Fach, das seine Listen "
                    "nicht enthalten; sie und die folgenden Zuordnungen werden nicht \xFC" "bernommen. Den Unterricht in UNTIS "
                    "berichtigen und neu exportieren.");
            break;
        }
        // Teacher, class and subject together identify a unit for the later lookups, so a second
        // unit with the same three gets a replacement subject. Because addLessonTriple runs inside
        // this loop, a repetition within the same lesson is treated like one from another lesson;
        // the message then names this lesson's own number.
        if (findLessonTriple(el.teacher, el.klasse, el.subject) != 0) {
            const std::string old(plan.subject(el.subject)->Kuerzel.view());
            const std::string name = createReplacementSubject(old);
            const std::uint16_t replacement = name.empty() ? 0 : findSubject(name);
            if (replacement == 0) {
                addLine(kUntisError, 0, nr,
                        "Doppelte Unterrichtseinheit;Korrektur gescheitert. " + tripleText(el) + " gibt es schon in Unterricht "
                            + std::to_string(lessonOf(el)) + ", und ein "
                        "Ersatzfach kann nicht angelegt werden; diese und die folgenden Zuordnungen des Unterrichts werden "
                        "nicht \xFC" "bernommen. In UNTIS die beiden Unterrichte zusammenlegen oder ihnen verschiedene "
                        "F\xE4" "cher geben.");
                break;
            }
            addLine(kUntisWarning, 0, nr,
                    "Doppelte Unterrichtseinheit. Das Fach " + old + " wird durch " + name + " ersetzt. " + tripleText(el)
                        + " gibt es schon in Unterricht " + std::to_string(lessonOf(el)) + "; diese Einheit "
                    "erh\xE4lt das Ersatzfach " + name + ". In UNTIS die beiden Unterrichte zusammenlegen oder ihnen "
                    "verschiedene F\xE4" "cher geben, oder " + name + " nach dem Einlesen in den Stammdaten umbenennen.");
            // el refers into lesson.elements, so markLessonPseudo and placeLessonTimes will search
            // with the replacement subject and find this unit instead of the older one. The change
            // has to come after the message, whose tripleText is meant to show the original
            // subject.
            el.subject = replacement;
        }
        const std::uint16_t u = AppendLessonUnit(plan);
        if (u == 0) {
            addLine(kUntisError, 0, nr, UntisNoUnitText(*m_plan, el.teacher, el.klasse, el.subject));
            return false;
        }
        TEinheit& e = *plan.unit(u);
        e.Lehrer = el.teacher;
        e.Klasse = el.klasse;
        e.Fach = el.subject;
        const auto hours = static_cast<std::uint8_t>(std::clamp(lesson.hours, 0, 255));
        e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = hours;
        // XML lessons take their double period values from the program's setting. For the other
        // formats the lesson's own values are used; a block size of 0 is raised to 1, and a lesson
        // with doubles may be taught twice a day, since a double takes two periods of one day.
        if (m_format == kUntisFormatXml) {
            SetDefaultDoublePeriodParameters(plan, u, std::clamp<int>(programState().Settings.Doppelstundenmodell, 0, 2));
        } else {
            e.MinDoppelstunden = static_cast<std::uint8_t>(std::clamp(lesson.minDoubles, 0, 255));
            e.MaxDoppelstunden = static_cast<std::uint8_t>(std::clamp(lesson.maxDoubles, 0, 255));
            e.Blockgroesse = static_cast<std::uint8_t>(std::clamp(lesson.blockSize, 1, 255));
            if (lesson.maxDoubles > 0)
                e.MaxProTag = 2;
        }
        // Looked up by el.subject, which is the replacement subject if one was assigned above.
        if (const TFach* s = plan.subject(el.subject); s && s->Fachraumgruppe != 0)
            e.Fachraumgruppe = s->Fachraumgruppe;
        e.Kopplung = coupling;
        addLessonTriple(el.teacher, el.klasse, el.subject, static_cast<std::uint16_t>(std::min<std::uint32_t>(lesson.number, 65535)), u);
        made.push_back(u);
    }
    // Closes the ring: units 7, 8 and 9 get the successors 8, 9 and 7, and a single unit points to
    // itself. This has to be done before the reordering below, because made holds unit numbers
    // that are only valid until then.
    if (coupling != 0 && !made.empty())
        for (std::size_t j = 0; j < made.size(); ++j)
            plan.unit(made[j])->Ringnachfolger = made[(j + 1) % made.size()];
    // Remembers which record stood under each number, so that a reordering can be recognised by
    // comparing addresses. Units count from 1, hence the extra entry.
    std::vector<const TEinheit*> before(plan.EinheitenZahl + 1u, nullptr);
    for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u)
        before[u] = plan.unit(u);
    ReorderUnitsByCoupling(plan);
    // When the table was reordered, the lesson key table follows the units' new numbers, each
    // key to the first unit of its teacher, class and subject. Mostly nothing moved, and
    // looking up every key again after every lesson would make a large school's import crawl.
    bool moved = false;
    for (std::uint16_t u = 1; u <= plan.EinheitenZahl && !moved; ++u)
        moved = before[u] != plan.unit(u);
    if (moved) {
        // emplace does not overwrite, and the units are visited in ascending order, so the lowest
        // number wins: if units 12 and 40 share the same three values, the key gets 12. A key
        // without a matching unit keeps its old number.
        std::map<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>, std::uint16_t> firstUnit;
        for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u) {
            const TEinheit& e = *plan.unit(u);
            firstUnit.emplace(std::make_tuple(static_cast<std::uint16_t>(e.Lehrer), static_cast<std::uint16_t>(e.Klasse),
                                              static_cast<std::uint16_t>(e.Fach)),
                              u);
        }
        for (LessonKey& k : m_lessonKeys)
            if (const auto found = firstUnit.find(std::make_tuple(k.teacher, k.klasse, k.subject)); found != firstUnit.end())
                k.unit = found->second;
    }
    return lesson.ok;
}

// Called before any time of the lesson is placed. Sets lesson.pseudo, which makes placeLessonTimes
// ignore occupied classes, and marks each unit of the ring. It needs at least one element, as it
// starts from the first. If the unit of that element is not found, nothing is marked and the
// lesson is placed under the normal rules.
void UntisImport::markLessonPseudo(UntisLesson& lesson)
{
    tdaten2& plan = *m_plan;
    const UntisLesson::Element& el = lesson.elements.front();
    const std::uint16_t u = FindNextLessonUnit(plan, el.teacher, el.klasse, el.subject, 1);
    if (u == 0)
        return;
    lesson.pseudo = true;
    addLine(kUntisCheck, 0, static_cast<int>(lesson.number),
            "Unterricht wird in eine PSEUDOEINHEIT umgewandelt. Er liegt zu Zeiten, an denen seine Klasse schon Unterricht "
            "hat; er wird als Pseudoeinheit "
            "\xFC" "bernommen (\"Bei Klassenkollisionen Pseudoeinheiten erzeugen\"). Die Kollision in UNTIS aufl\xF6sen "
            "oder die Option im Importfenster ausschalten.");
    slots::forEachRingUnit(plan, u, [](std::size_t, TEinheit& e) {
        // Adds the bit and leaves the other flags of the unit as they are.
        e.Flags = static_cast<std::uint16_t>(e.Flags | 0x80);
        return true;
    });
}

// Works in two passes over the times. The first only counts class collisions, while the lesson
// itself is not yet in the plan and cannot collide with its own hours; the second places. The
// decision about pseudo units has to fall between them, since it changes what the second pass
// accepts.
void UntisImport::placeLessonTimes(UntisLesson& lesson)
{
    tdaten2& plan = *m_plan;
    const int nr = static_cast<int>(lesson.number);
    // 0 stands for a time outside the week; the limits are tested first, so slotOf is called only
    // with a day and period inside the grid.
    const auto slotOfTime = [&](const UntisLesson::Time& t) -> std::size_t {
        if (t.day < 1 || t.day > plan.TageZahl || t.period < 1 || t.period > plan.StundenProTag)
            return 0;
        return slots::slotOf(plan, t.day, t.period);
    };
    // Classes marked as pseudo may be occupied several times, so every class check below leaves
    // them out.
    const auto isPseudoClass = [&](std::uint16_t k) {
        const tkla2* c = plan.schoolClass(k);
        return c && (c->Klassenflags & ClassFlag::Pseudo) != 0;
    };
    const auto when = [](const UntisLesson::Time& t) { return std::to_string(t.day) + "/" + std::to_string(t.period); };

    const std::string busyAdvice = " schon belegt! Diese Stunde wird nicht gesetzt. Die Doppelbelegung in UNTIS "
                                   "aufl\xF6sen oder die Stunde nach dem Einlesen im Plan setzen.";
    int collisions = 0;
    for (const UntisLesson::Time& t : lesson.times) {
        const std::size_t s = slotOfTime(t);
        if (s == 0) {
            addLine(kUntisWarning, 0, nr,
                    " Zeit: " + when(t) + " Fehler bei Zeitumwandlung, Stunde nicht verplant. Die Zeit liegt au\xDF" "erhalb "
                        "der Woche des Zeitrasters (" + std::to_string(plan.TageZahl) + " Tage zu "
                        + std::to_string(plan.StundenProTag) + " Stunden). Das Zeitraster oder die Zeit in UNTIS berichtigen.");
            // Ends the first pass, so only the first time outside the week is reported and later
            // times are not counted as collisions. The second pass skips such times silently and
            // still places the valid ones.
            break;
        }
        for (const std::uint16_t k : lesson.classes)
            if (!isPseudoClass(k) && slots::classEntryValue(plan, k, s) > 0) {
                // Counts a time once, however many of its classes are occupied.
                ++collisions;
                break;
            }
    }
    if (collisions > 0 && pseudoUnits)
        markLessonPseudo(lesson);

    // A lesson may list more times than it has hours; the times after the last hour stay
    // unplaced, or the units would be placed more often than they are taught.
    const int hours = std::clamp(lesson.hours, 0, 255);
    int placed = 0;
    for (const UntisLesson::Time& t : lesson.times) {
        const std::size_t s = slotOfTime(t);
        if (s == 0)
            continue;
        // Only hours really placed are counted, so a time lost to a collision does not use up an
        // hour. With 2 hours and 4 unmarked times of which the second is occupied, the first and
        // third are placed and the fourth is reported.
        if (placed >= hours) {
            addLine(kUntisWarning, 0, nr,
                    "Zeit " + when(t) + ": der Unterricht hat mehr Zeiten als Wochenstunden (" + std::to_string(hours) +
                        "); diese Stunde wird nicht gesetzt. In UNTIS die Stundenzahl oder die Zeiten berichtigen.");
            continue;
        }
        if (t.classCollision) {
            bool occupied = false;
            for (const std::uint16_t k : lesson.classes)
                if (!isPseudoClass(k) && !lesson.pseudo && slots::classEntryValue(plan, k, s) > 0)
                    occupied = true;
            if (occupied) {
                addLine(kUntisWarning, 0, nr,
                        "Zeit: " + when(t) + " Klassenkollisionen sind in KORVA nicht verplanbar. Die Klasse hat dort schon "
                        "Unterricht; diese und die weiteren Stunden des Unterrichts werden nicht gesetzt. Im Importfenster "
                        "\"Bei Klassenkollisionen Pseudoeinheiten erzeugen\" einschalten oder die Kollision in UNTIS aufl\xF6sen.");
                // A marked collision at an occupied class gives up the whole rest of the lesson,
                // while an unmarked one further down loses only its own time. Hours placed before
                // this stay in the plan.
                return;
            }
            addLine(kUntisCheck, 0, nr,
                    "Zeit: " + when(t) + " Trotz Kl.Koll.zeichen verplant! Die Klasse ist dort frei. Die Markierung in "
                    "UNTIS pr\xFC" "fen.");
        }
        // The checks run through all teachers and classes without stopping, so every collision at
        // this time is reported. The plan is changed only after all of them have passed.
        bool placeable = true;
        for (const std::uint16_t l : lesson.teachers)
            if (slots::teacherEntryValue(plan, l, s) > 0) {
                addLine(kUntisWarning, 0, nr,
                        " Zeit: " + when(t) + " Lehrerplan " + std::string(plan.teacher(l)->Kuerzel.view()) + busyAdvice);
                placeable = false;
            }
        for (const std::uint16_t k : lesson.classes)
            if (!isPseudoClass(k) && !lesson.pseudo && slots::classEntryValue(plan, k, s) > 0) {
                addLine(kUntisWarning, 0, nr,
                        " Zeit: " + when(t) + " Klassenplan " + std::string(plan.schoolClass(k)->Kuerzel.view()) +
                            busyAdvice);
                placeable = false;
            }
        // Same indexing as t.rooms: entry j is the room for teacher j. Rooms without a teacher at
        // that position are not looked at. An occupied room costs the hour only its room, so
        // placeable is not touched here.
        std::vector<std::uint16_t> roomFor(t.rooms.size(), 0);
        for (std::size_t j = 1; j < t.rooms.size() && j <= lesson.teachers.size(); ++j) {
            const std::uint16_t room = t.rooms[j];
            if (room == 0 || !plan.room(room))
                continue;
            if ((m_format == kUntisFormatGpn || m_format == kUntisFormatXml) && GetRoomOccupant(plan, room, s, 1) > 0) {
                addLine(kUntisWarning, 0, nr,
                        "Zeit: " + when(t) + " Raumplan " + std::string(plan.room(room)->Kuerzel.view()) + " ist schon belegt! "
                            "Wird ohne Raum verplant. Die Raumbelegung in UNTIS pr\xFC" "fen "
                            "oder nach dem Einlesen einen anderen Raum zuweisen.");
                continue;
            }
            roomFor[j] = room;
        }
        // Stands after the room check, so that occupied rooms are reported even for an hour that
        // is not placed.
        if (!placeable)
            continue;
        const UntisLesson::Element& el = lesson.elements.front();
        // The unit is searched anew because the reordering may have changed its number. Any unit
        // of the ring would do as a start; the first element's is used.
        const std::uint16_t u = FindNextLessonUnit(plan, el.teacher, el.klasse, el.subject, 1);
        if (u == 0) {
            addLine(kUntisWarning, 0, nr,
                    "Verplane Unterricht " + std::to_string(nr) + ": KORVA-Unterrichtseinheit nicht gefunden! Die Einheit "
                    "des Unterrichts ist nicht zu finden; seine Stunden werden nicht gesetzt. Die Stunden "
                    "nach dem Einlesen im Plan setzen.");
            return;
        }
        slots::forEachRingUnit(plan, u, [&](std::size_t w, TEinheit& e) {
            // A positive entry is kept, so with several units of the ring at one teacher the first
            // one visited stands in the plan. If units 7 and 8 share a teacher but have classes A
            // and B, the teacher's slot holds 7, class A holds 7 and class B holds 8.
            if (std::int16_t* te = slots::teacherEntry(plan, e.Lehrer, s); te && *te <= 0)
                *te = static_cast<std::int16_t>(w);
            if (std::int16_t* ce = slots::classEntry(plan, e.Klasse, s)) {
                if (*ce <= 0)
                    *ce = static_cast<std::int16_t>(w);
                else if (lesson.pseudo && AreInSameCoupling(plan, w, static_cast<std::size_t>(std::max<int>(0, slots::teacherEntryValue(plan, e.Lehrer, s)))))
                    if (std::uint8_t* flags = slots::classSlotFlags(plan, e.Klasse, s))
                        *flags = static_cast<std::uint8_t>(*flags | 0x40);
            }
            return true;
        });
        // A room is set only for j up to the number of teachers, so teachers[j - 1] is always
        // valid here. The rooms follow the ring loop because they are assigned by teacher and
        // slot, not by unit.
        for (std::size_t j = 1; j < roomFor.size(); ++j)
            if (roomFor[j] != 0)
                (void)AssignRoomAtSlot(plan, roomFor[j], lesson.teachers[j - 1], s, 0, 0);
        if (t.fixed && !lesson.teachers.empty())
            FixTeacherLessonAtSlot(plan, lesson.teachers.front(), s);
        ++placed;
    }
}

} // namespace korva::exchange
