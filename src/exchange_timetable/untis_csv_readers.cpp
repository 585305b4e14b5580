// The CSV exports that complete the XML export: further values of rooms, subjects, teachers and
// classes (and the entities the XML export lacks), lesson settings, and the time wishes.

#include "exchange_timetable/untis_import.h"

#include "placement/plan_removal.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"

#include <algorithm>
#include <cmath>

namespace korva::exchange {

namespace {

// Cuts to at most n characters and returns a shorter text whole. The result is a view into the
// caller's string, so it must be copied before that string goes away. The short names below are
// cut to 5 characters, the same length UntisKeyTable::add keeps of a key.
std::string_view csvCut(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// Field n (1-based) when the line has it and it is not empty.
const std::string* given(const std::vector<std::string>& f, std::size_t n)
{
    // n >= 1 keeps n - 1 from wrapping round to a huge index. The pointer leads into f and holds
    // only as long as f does, which for the readers is one line of the file.
    return n >= 1 && n <= f.size() && !f[n - 1].empty() ? &f[n - 1] : nullptr;
}

// Sets target from field n and leaves it as it is when the field is absent, empty, no whole number
// or below low; larger values are brought down to high. With the limits 0 and 255, "300" stores
// 255, while "-4" and "x" change nothing.
template <class T>
void setNumber(const std::vector<std::string>& f, std::size_t n, T& target, int low, int high)
{
    if (const std::string* s = given(f, n)) {
        // The fallback lies just under low, so unreadable text fails the same test as a number
        // that is too small.
        const int v = ParseUntisInt(*s, low - 1);
        if (v >= low)
            target = static_cast<T>(std::clamp(v, low, high));
    }
}

// What readCsvEntities has to know about one base-data file. readCsvFile builds the name it opens
// from the number, whereas the messages print fileName, so the two must agree.
struct CsvKind {
    int file;
    const char* fileName;
    const UntisKindWords* words;
};

// A CSV file of the export that is missing or unreadable ("GPU004.TXT konnte nicht geladen
// werden"), why, and what the import does without it.
std::string csvUnreadableText(std::string_view fileName, const std::string& why, std::string_view outcome)
{
    // The outcome is handed over as a clause and becomes the start of a sentence here: "das
    // Einlesen endet hier" turns into "Das Einlesen endet hier". Letters outside a to z stay as
    // they are.
    std::string sentence(outcome);
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    // The reason stands in brackets and is left out when there is none, so no empty pair of
    // brackets appears.
    return std::string(fileName) + " konnte nicht geladen werden" + (why.empty() ? std::string() : " (" + why + ")") + ". "
         + sentence + "; die CSV-Dateien in UNTIS in den Ordner der XML-Datei exportieren oder nur den XML-Export einlesen.";
}

// "GPU004.txt Zeile 3 " as the file's records are named, the line counted from 1.
std::string csvLineHead(std::string_view fileName, std::size_t index)
{
    // "GPU004.TXT" becomes "GPU004.txt": just the last four characters are exchanged. A name
    // shorter than that is left alone, because size() - 4 would wrap round.
    std::string lower(fileName);
    if (lower.size() >= 4)
        lower.replace(lower.size() - 4, 4, ".txt");
    return lower + " Zeile " + std::to_string(index + 1) + " ";
}

} // namespace

// The walk common to the four base-data files: `lookUp` finds a known entity, `append` makes
// a new one (false when the table is full), `apply` sets the further fields.
template <class LookUp, class Append, class Apply>
static bool readCsvEntities(UntisImport& im, const CsvKind& kind, LookUp lookUp, Append append, Apply apply)
{
    // Reading the file replaces the lines the import holds with the records of this one. A failure
    // ends the whole run, since the step returns false and run() stops at the first base-data step
    // that does.
    if (!im.readCsvFile(kind.file)) {
        im.addLine(kUntisError, 0, 0, csvUnreadableText(kind.fileName, im.readError(), "das Einlesen endet hier"));
        return false;
    }
    for (std::size_t i = 0; i < im.lines().size(); ++i) {
        const auto f = im.lineFields(i);
        // A line without a first field ends the step, and so does a blank line, which splits into
        // one empty field. What earlier lines have entered stays in the plan.
        if (f.empty() || f[0].empty()) {
            // The subject file is reported with a word of its own; for the other three files the
            // empty text makes UntisMissingNameText take the word of the kind.
            im.addText(csvLineHead(kind.fileName, i) + UntisMissingNameText(*kind.words, f.empty() ? std::string() : f[0],
                                                                           kind.file == 6 ? "F\xE4" "cherk\xFC" "rzel" : ""));
            return false;
        }
        // The name is looked up with its first five characters, the length of the short names that
        // append stores. 0 means unknown, as entities are numbered from 1.
        std::uint16_t n = lookUp(csvCut(f[0], 5));
        // Has to be noted before append gives n its new number; afterwards a new entity could not
        // be told from a known one.
        const bool isNew = n == 0;
        if (isNew) {
            n = append(f);
            if (n == 0) {
                im.addText(csvLineHead(kind.fileName, i) + UntisTableFullText(*kind.words, f[0]));
                return false;
            }
        }
        // Runs for known and new entities alike. isNew lets the callback leave alone what append
        // has already stored from the same line.
        apply(f, n, isNew);
    }
    return true;
}

// Completes the rooms of the XML export from GPU005.TXT and adds those it lacks. It must run
// before the teacher and class files, whose room fields are resolved with findRoom.
bool UntisImport::readCsvRooms()
{
    tdaten2& plan = *m_plan;
    static const CsvKind kind{5, "GPU005.TXT", &kUntisRoomWords};
    return readCsvEntities(
        *this, kind, [&](std::string_view s) { return findRoom(s); },
        [&](const std::vector<std::string>& f) -> std::uint16_t {
            const std::string shortName(csvCut(f[0], 5));
            // The limit is tested before AddRoom is called. After it the new room is the last one,
            // so the room count read next is its number.
            if (plan.RaeumeZahl >= kMaxRaeume || !AddRoom(plan, shortName))
                return 0;
            const std::uint16_t n = plan.RaeumeZahl;
            // The defaults come first, so that they cannot replace the values from the file that
            // are set below.
            InitRoom(plan, n);
            plan.room(n)->Kuerzel = shortName;
            plan.room(n)->Planname = csvCut(f[0], 7);
            if (const std::string* s = given(f, 2))
                plan.room(n)->Langname = csvCut(*s, 30);
            // Without this entry a later line or lesson could not find the new room by name. Field
            // 3 is kept with the key as extra and not written to the plan here.
            rooms.add(shortName, n, f[0], f.size() >= 3 ? f[2] : std::string());
            return n;
        },
        [&](const std::vector<std::string>& f, std::uint16_t n, bool isNew) {
            // A new room got its extra through rooms.add, so this is for known ones. positionOf
            // counts from 1 and gives 0 for a room without an entry, which makes the position
            // serve as the condition as well. An empty field 3 keeps the extra already there.
            if (!isNew)
                if (const std::string* s = given(f, 3))
                    if (const std::size_t pos = rooms.positionOf(n))
                        rooms.at(pos).extra = std::string(csvCut(*s, 5));
            setNumber(f, 8, plan.room(n)->Platzzahl, 0, 65535);
        });
}

// Adds the subjects of GPU006.TXT that are not known yet. Subjects already known stay untouched,
// as the last callback does nothing; their lines are merely checked for a name.
bool UntisImport::readCsvSubjects()
{
    tdaten2& plan = *m_plan;
    static const CsvKind kind{6, "GPU006.TXT", &kUntisSubjectWords};
    return readCsvEntities(
        *this, kind, [&](std::string_view s) { return findSubject(s); },
        [&](const std::vector<std::string>& f) -> std::uint16_t {
            const std::string shortName(csvCut(f[0], 5));
            if (plan.FaecherZahl >= kMaxFaecher || !AddSubject(plan, shortName))
                return 0;
            const std::uint16_t n = plan.FaecherZahl;
            InitSubject(plan, n);
            TFach& s = *plan.subject(n);
            s.Kuerzel = shortName;
            s.Planname = csvCut(f[0], 7);
            if (const std::string* t = given(f, 2))
                s.Langname = csvCut(*t, 30);
            // An H anywhere in field 5 sets the two lowest bits of Fachflags, 3 in all; without it
            // just the second is set, 2. The OR keeps the bits that were there before.
            const bool main = f.size() >= 5 && f[4].find('H') != std::string::npos;
            s.Fachflags = static_cast<std::uint16_t>(s.Fachflags | (main ? 3 : 2));
            subjects.add(shortName, n, f[0], f.size() >= 4 ? f[3] : std::string());
            return n;
        },
        [](const std::vector<std::string>&, std::uint16_t, bool) {});
}

// Completes the teachers from GPU004.TXT. The rooms must have been read by now, because field 5 is
// stored as a room number. Names go to new teachers only, while the working limits and remarks are
// also taken over for known ones.
bool UntisImport::readCsvTeachers()
{
    tdaten2& plan = *m_plan;
    static const CsvKind kind{4, "GPU004.TXT", &kUntisTeacherWords};
    return readCsvEntities(
        *this, kind, [&](std::string_view s) { return findTeacher(s); },
        [&](const std::vector<std::string>& f) -> std::uint16_t {
            const std::string shortName(csvCut(f[0], 5));
            if (plan.LehrerZahl >= kMaxLehrer || !AddTeacher(plan, shortName))
                return 0;
            const std::uint16_t n = plan.LehrerZahl;
            InitTeacher(plan, n);
            TLehrer& t = *plan.teacher(n);
            t.Kuerzel = shortName;
            t.Planname = csvCut(f[0], 7);
            std::string family = given(f, 2) ? std::string(csvCut(*given(f, 2), 40)) : std::string();
            if (const std::string* s = given(f, 29))
                t.Vorname = csvCut(*s, 40);
            // Field 30 goes in front of the family name: "von" and "Berg" give "von Berg". The
            // joined text is cut to 40 characters again, so with long names it is the end that
            // gets lost.
            if (const std::string* s = given(f, 30))
                family = std::string(csvCut(*s + " " + family, 40));
            t.Name = family;
            teachers.add(shortName, n, f[0]);
            return n;
        },
        [&](const std::vector<std::string>& f, std::uint16_t n, bool) {
            TLehrer& t = *plan.teacher(n);
            if (const std::string* s = given(f, 5))
                t.Lehrerraum = findRoom(*s);
            // Both limits are kept within one byte: a field with 300 stores 255, and a missing or
            // unreadable one keeps the value the teacher has.
            setNumber(f, 9, t.MaxStundenProTag, 0, 255);
            setNumber(f, 11, t.MaxHohlstunden, 0, 255);
            // Target hours may carry decimals, which are dropped: "23.7" stores 23. The clamp
            // comes before the cast, since converting a double outside the range of the target
            // type is undefined.
            if (const std::string* s = given(f, 15)) {
                double v = 0;
                // A value that is no number leaves the target hours as they are.
                if (ParseUntisDecimal(*s, v))
                    t.SollStunden = static_cast<std::uint16_t>(std::clamp(std::trunc(v), 0.0, 65535.0));
            }
            if (const std::string* s = given(f, 23))
                t.Bemerkung = csvCut(*s, 254);
            // Other values than 1 and 2 leave Anrede as it is. Zusatzinfo is taken from field 43
            // within this block, so a line with an empty field 31 does not change it.
            if (const std::string* s = given(f, 31)) {
                // The exports write 1 for women and 2 for men.
                if (*s == "1" || *s == "2")
                    t.Anrede = *s == "1" ? 1 : 2;
                if (const std::string* info = given(f, 43))
                    t.Zusatzinfo = csvCut(*info, 99);
            }
        });
}

// Completes the classes from GPU003.TXT. Rooms and teachers must be read before it, as the class
// room and the class teacher are stored as their numbers.
bool UntisImport::readCsvClasses()
{
    tdaten2& plan = *m_plan;
    static const CsvKind kind{3, "GPU003.TXT", &kUntisClassWords};
    // Parent classes are looked up after the last line: a partial class may come before its own.
    std::vector<std::pair<std::uint16_t, std::string>> parents;
    // The result is kept instead of returned at once: the parent classes noted up to a faulty line
    // are still entered below.
    const bool read = readCsvEntities(
        *this, kind, [&](std::string_view s) { return findClass(s); },
        [&](const std::vector<std::string>& f) -> std::uint16_t {
            const std::string shortName(csvCut(f[0], 5));
            if (plan.KlassenZahl >= kMaxKlassen || !AddClass(plan, shortName))
                return 0;
            const std::uint16_t n = plan.KlassenZahl;
            InitClass(plan, n);
            tkla2& k = *plan.schoolClass(n);
            k.Kuerzel = shortName;
            k.Planname = csvCut(f[0], 7);
            k.ASVName = shortName;
            if (const std::string* s = given(f, 2))
                k.Langname = csvCut(*s, 30);
            classes.add(shortName, n, f[0], f.size() >= 4 ? f[3] : std::string());
            return n;
        },
        [&](const std::vector<std::string>& f, std::uint16_t n, bool isNew) {
            tkla2& k = *plan.schoolClass(n);
            // For a known class field 4 is resolved to a room right away. For a new class append
            // has put the name into the extra of its key entry instead.
            if (!isNew)
                if (const std::string* s = given(f, 4))
                    k.Klassenraum = findRoom(*s);
            setNumber(f, 14, k.Jahrgangsstufe, 0, 65535);
            setNumber(f, 17, k.SchuelerzahlWeiblich, 0, 65535);
            setNumber(f, 18, k.SchuelerzahlMaennlich, 0, 65535);
            // The total is formed anew for each line, also when fields 17 and 18 are empty. The
            // sum is limited before the cast, or it would wrap round: 40000 and 30000 give 65535,
            // not 4464.
            k.Schuelerzahl = static_cast<std::uint16_t>(std::min(65535, k.SchuelerzahlWeiblich + k.SchuelerzahlMaennlich));
            if (const std::string* s = given(f, 30))
                k.Klassenleiter = findTeacher(*s);
            // The name is copied, because the fields of the line are gone by the time the parents
            // are looked up.
            if (const std::string* s = given(f, 31))
                parents.emplace_back(n, *s);
        });
    for (const auto& [n, name] : parents) {
        const std::uint16_t parent = findClass(name);
        // A class that names itself as its parent gets 0, the same value as for an unknown name,
        // so that no class becomes a part of itself.
        plan.schoolClass(n)->Stammklasse = parent == n ? 0 : parent;
    }
    // Done once after the loop, when the parent numbers of all noted classes are final.
    if (!parents.empty())
        RebuildPartialClassLists(plan);
    return read;
}

// Adds a unit for a lesson that the CSV file has and the plan has not. False means that nothing
// was added: a number is 0, such a unit exists already, or no further unit can be appended. Only
// the last case is written to the protocol here.
bool UntisImport::createCsvLessonUnit(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject,
                                      int lessonNumber, int hours)
{
    tdaten2& plan = *m_plan;
    // 0 would stand for any teacher, class or subject in the search, so it is refused first. It
    // would also give a unit that lacks one of the three.
    if (teacher == 0 || klasse == 0 || subject == 0 || FindNextLessonUnit(plan, teacher, klasse, subject, 1) != 0)
        return false;
    const std::uint16_t u = AppendLessonUnit(plan);
    if (u == 0) {
        addLine(kUntisWarning, 0, lessonNumber, "GPU002.TXT: " + UntisNoUnitText(plan, teacher, klasse, subject));
        return false;
    }
    TEinheit& e = *plan.unit(u);
    e.Lehrer = teacher;
    e.Klasse = klasse;
    e.Fach = subject;
    // The weekly hours count in full for the class and for the teacher, so the three values start
    // out equal. The clamp keeps a large number from wrapping round in one byte.
    e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = static_cast<std::uint8_t>(std::clamp(hours, 0, 255));
    if (const TFach* s = plan.subject(subject); s && s->Fachraumgruppe != 0)
        e.Fachraumgruppe = s->Fachraumgruppe;
    // Enters the unit for findLessonTriple under its teacher, class and subject. The lesson number
    // is limited to 16 bits and has no part in that search.
    addLessonTriple(teacher, klasse, subject, static_cast<std::uint16_t>(std::clamp(lessonNumber, 0, 65535)), u);
    return true;
}

// Carries the settings of GPU002.TXT over to the units made from the XML file and adds units for
// lessons it lacks. readLessons ignores the result, so after false the import goes on with what
// has been taken over so far.
bool UntisImport::readCsvLessons()
{
    tdaten2& plan = *m_plan;
    if (!readCsvFile(2)) {
        addLine(kUntisError, 0, 0,
                csvUnreadableText("GPU002.TXT", m_readError, "die Unterrichte bleiben, wie die XML-Datei sie gibt, ohne "
                                                             "R\xE4ume, Doppelstunden und Bl\xF6" "cke aus der CSV-Datei"));
        return false;
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto f = lineFields(i);
        if (f.empty() || f[0].empty()) {
            addText(csvLineHead("GPU002.TXT", i) + "Ung\xFCltige U-Nr" + (f.empty() || f[0].empty() ? std::string() : " " + f[0])
                    + ". Die Zeile \"" + m_lines[i] + "\" beginnt nicht mit einer Unterrichtsnummer; die \xFC" "brigen "
                      "Zeilen werden nicht gelesen. Die CSV-Dateien in UNTIS neu exportieren.");
            return false;
        }
        // A name that is given but unknown would match every unit in the search below (0 stands
        // for any); such a line is skipped with a warning instead.
        const auto look = [&](std::size_t n, auto find) -> int {
            // There are three outcomes: 0 for a field not given, -1 for a name that is not known,
            // otherwise the number. The int return type makes room for -1 beside the 16-bit
            // numbers.
            const std::string* s = given(f, n);
            if (!s)
                return 0;
            const std::uint16_t x = find(csvCut(*s, 5));
            return x == 0 ? -1 : x;
        };
        const int klasse = look(5, [&](std::string_view s) { return findClass(s); });
        const int teacher = look(6, [&](std::string_view s) { return findTeacher(s); });
        const int subject = look(7, [&](std::string_view s) { return findSubject(s); });
        // A first field that is no number gives 0; addProtocolLine then leaves the lesson number
        // out, and the line is still used.
        const int number = ParseUntisInt(f[0], 0);
        // The unknown names are gathered first, so that one line of the file gives one warning,
        // for instance "Klasse 5x, Fach Ma".
        if (klasse < 0 || teacher < 0 || subject < 0) {
            std::string unknown;
            const auto name = [&](int value, std::size_t n, const char* word) {
                if (value < 0)
                    unknown += (unknown.empty() ? "" : ", ") + std::string(word) + " " + f[n - 1];
            };
            name(klasse, 5, "Klasse");
            name(teacher, 6, "Lehrkraft");
            name(subject, 7, "Fach");
            addCsvLine(kUntisWarning, i, number,
                    "GPU002.TXT: " + unknown + " steht nicht in den Stammdaten; die Zeile wird \xFC" "bersprungen. Die "
                    "XML- und CSV-Dateien in UNTIS zugleich exportieren, damit sie zusammenpassen.");
            continue;
        }
        // A field that is not given goes in as 0 and does not narrow the search: a line without a
        // teacher can reach a unit by class and subject alone.
        std::uint16_t u = FindNextLessonUnit(plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(klasse),
                                             static_cast<std::size_t>(subject), 1);
        if (u == 0) {
            // Two hours are assumed when field 2 is empty or no whole number.
            const int hours = given(f, 2) ? ParseUntisInt(f[1], 2) : 2;
            if (createCsvLessonUnit(static_cast<std::uint16_t>(teacher), static_cast<std::uint16_t>(klasse),
                                    static_cast<std::uint16_t>(subject), number, hours)) {
                // Reordering may give units other numbers. Therefore the new unit is searched for
                // again instead of its number being kept from the append.
                ReorderUnitsByCoupling(plan);
                u = FindNextLessonUnit(plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(klasse),
                                       static_cast<std::size_t>(subject), 1);
                if (u != 0)
                    addCsvLine(kUntisNote, i, number,
                            "In xml-Datei fehlende U-Einheit " + f[0] + " wurde erg\xE4nzt. GPU002.TXT: Den Unterricht " + f[0]
                                + " enth\xE4lt die XML-Datei nicht; er wird als Einheit "
                                + FormatUnitText(plan, u) + " mit " + std::to_string(plan.unit(u)->Wochenstunden)
                                + " Wochenstunden erg\xE4nzt. Die XML- und CSV-Dateien in UNTIS zugleich exportieren, "
                                  "damit sie zusammenpassen.");
                else
                    addCsvLine(kUntisWarning, i, number,
                            " GPU002.txt  In XML-Datei fehlende (ignore?) Einheit Unr=" + f[0] + ". Der Unterricht wurde "
                            "angelegt, ist aber nicht wiederzufinden; seine Einstellungen werden nicht \xFC" "bernommen. Die "
                            "Einheit nach dem Einlesen pr\xFC" "fen.");
            }
        }
        // Still 0 when a new unit could not be made, as for a line that lacks the class, teacher
        // or subject, or when it was not found again after the reordering.
        if (u == 0)
            continue;
        TEinheit& e = *plan.unit(u);
        if (const std::string* s = given(f, 10)) {
            // Only a number that names a pupil list of the plan is kept as its reference.
            const int list = ParseUntisInt(*s, -1);
            // With 12 lists in the plan, "0" to "12" are kept; "13" and text that is no number
            // leave the reference as it is.
            if (list >= 0 && list <= plan.PersonenlistenZahl)
                e.Schuelerliste = static_cast<std::uint16_t>(list);
        }
        if (const std::string* s = given(f, 20))
            e.Raum = findRoom(csvCut(*s, 5));
        // An E anywhere in field 24 clears the second bit of Setzflags and leaves the others: 7
        // becomes 5. Without an E the bit stays as it was.
        if (const std::string* s = given(f, 24); s && s->find('E') != std::string::npos)
            e.Setzflags = static_cast<std::uint8_t>(e.Setzflags & ~2u);
        setNumber(f, 28, e.MinDoppelstunden, 0, 255);
        setNumber(f, 29, e.MaxDoppelstunden, 0, 255);
        setNumber(f, 30, e.Blockgroesse, 0, 255);
        // A double period puts two hours on one day, so a daily maximum of 1 would contradict it.
        // 1 is raised to 2, while 3 stays 3.
        if (e.MaxDoppelstunden > 0)
            e.MaxProTag = std::max<std::uint8_t>(e.MaxProTag, 2);
    }
    return true;
}

// Enters the time wishes of GPU016.TXT and blocks the slots that carry the strongest refusal. It
// needs the base data for the names and the time grid for the slots. A file that cannot be read
// costs a warning only, but a record without a kind letter returns false, which ends the run.
bool UntisImport::readTimeWishes()
{
    tdaten2& plan = *m_plan;
    if (!readCsvFile(16)) {
        addLine(kUntisWarning, 0, 0, csvUnreadableText("GPU016.TXT", m_readError, "die Zeitw\xFCnsche werden nicht \xFC" "bernommen"));
        return true;
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto f = lineFields(i);
        if (f.empty() || f[0].empty()) {
            addText("GPU016.TXT" + std::string(" Zeile ") + std::to_string(i + 1) + " Ung\xFCltige Zeitwunschkennung"
                    + (f.empty() || f[0].empty() ? std::string() : " " + f[0]) + ". Die Zeile \"" + m_lines[i] + "\" nennt nicht, wessen Zeitwunsch "
                    "sie ist (L, K oder R); die \xFC" "brigen Zeitw\xFCnsche werden nicht gelesen. Die CSV-Dateien in UNTIS neu "
                    "exportieren.");
            return false;
        }
        // 1 class, 2 teacher, 3 room: the number selects the wish table in SetTimeWish and the way
        // of blocking further down.
        int kind = 0;
        std::uint16_t n = 0;
        const char* who = "";   // accusative
        const char* named = ""; // nominative
        const char* nameWord = "";
        const std::string name = f.size() >= 2 ? f[1] : std::string();
        if (f[0] == "L") {
            kind = 2;
            who = "die Lehrkraft ";
            named = "Die Lehrkraft ";
            nameWord = "Lehrername";
            n = findTeacher(csvCut(name, 5));
        } else if (f[0] == "K") {
            kind = 1;
            who = "die Klasse ";
            named = "Die Klasse ";
            nameWord = "Klassenname";
            n = findClass(csvCut(name, 5));
        } else if (f[0] == "R") {
            kind = 3;
            who = "den Raum ";
            named = "Der Raum ";
            nameWord = "Raumname";
            n = findRoom(csvCut(name, 5));
        } else {
            // Records with another letter are passed over without a line in the protocol.
            continue;
        }
        // Reached for an unknown name and for one left empty. Just this wish is dropped; the
        // following lines are still read.
        if (n == 0) {
            addCsvLine(kUntisWarning, i, 0,
                    "Ung\xFCltiger " + std::string(nameWord) + " bei Zeitwunscheintrag " + name + ". GPU016.TXT: "
                        + std::string(named) + name + " eines Zeitwunschs steht nicht in den Stammdaten; der "
                          "Zeitwunsch wird \xFC" "bersprungen. Die XML- und CSV-Dateien in UNTIS zugleich exportieren.");
            continue;
        }
        // A missing or unreadable day or period becomes 0 and is caught by the range test that
        // follows.
        const int day = f.size() >= 3 ? ParseUntisInt(f[2], 0) : 0;
        const int period = f.size() >= 4 ? ParseUntisInt(f[3], 0) : 0;
        // A day or period beyond the week would reach past the wish tables.
        if (day <= 0 || period <= 0 || day > 6 || period > 24) {
            addCsvLine(kUntisWarning, i, 0,
                    "Ung\xFCltiger Zeitwunscheintrag " + name + ". GPU016.TXT: Der Zeitwunsch f\xFCr " + std::string(who) + name
                        + " nennt Tag "
                        + (f.size() >= 3 ? f[2] : std::string()) + " und Stunde " + (f.size() >= 4 ? f[3] : std::string())
                        + "; es gibt nur die Tage 1 bis 6 und die Stunden 1 bis 24. Er wird \xFC" "bersprungen; den "
                          "Zeitwunsch in UNTIS berichtigen.");
            continue;
        }
        // An absent or unreadable value counts as 0, the neutral wish; others are brought into -3
        // to 3, so that -5 is stored as -3.
        const int value = std::clamp(f.size() >= 5 ? ParseUntisInt(f[4], 0) : 0, -3, 3);
        // The period comes before the day here, while slotOf below takes the day first. Both are
        // plain numbers, so the compiler would not notice an exchange.
        SetTimeWish(plan, kind, n, static_cast<std::size_t>(period), static_cast<std::size_t>(day), value);
        if (value != -3)
            continue;
        // 0 means that the time grid of the plan has no slot for this day and period. The wish
        // itself has been stored by then.
        const std::size_t s = slots::slotOf(plan, static_cast<std::size_t>(day), period);
        if (s == 0)
            continue;
        // Teachers and classes are blocked in their own timetable. An entry above 0 stays, so
        // nothing already placed there is overwritten. A room gets a special entry instead, and
        // only when nothing occupies it in that slot.
        if (kind == 2) {
            if (std::int16_t* e = slots::teacherEntry(plan, n, s); e && *e <= 0)
                *e = kEintragBlockiert;
        } else if (kind == 1) {
            if (std::int16_t* e = slots::classEntry(plan, n, s); e && *e <= 0)
                *e = kEintragBlockiert;
        } else if (GetRoomOccupant(plan, n, s, 1) == 0 && GetRoomOccupantCount(plan, n, s) == 0) {
            (void)SetSpecialEntry(plan, static_cast<std::uint8_t>(s), 3, false, -1, n);
        }
    }
    return true;
}

} // namespace korva::exchange
