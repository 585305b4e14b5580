#include "substdata/day_files.h"

#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "planfile/plan_text_encoding.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "substdata/absence_processing.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace korva {
namespace {

constexpr const char* kEntriesSection = "-Vertretungen-";
constexpr const char* kExtraWorkSection = "-Mehrarbeit-";
constexpr const char* kFreeTextSection = "-Freitext-";
constexpr const char* kFreeText2Section = "-Freitext2-";

// Fields of a line, each up to the next "|"; a missing field reads as empty.
class FieldReader {
public:
    explicit FieldReader(std::string_view line)
        : m_line(line)
    {
    }
    std::string_view next()
    {
        if (m_pos >= m_line.size())
            return {};
        const std::size_t bar = m_line.find('|', m_pos);
        const std::size_t end = bar == std::string_view::npos ? m_line.size() : bar;
        const std::string_view field = m_line.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return field;
    }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

std::string teacherName(const tdaten2& plan, std::size_t n)
{
    const TLehrer* t = plan.teacher(n);
    return t ? t->Kuerzel.str() : std::string();
}
std::string className(const tdaten2& plan, std::size_t n)
{
    const tkla2* c = plan.schoolClass(n);
    return c ? c->Kuerzel.str() : std::string();
}
std::string roomName(const tdaten2& plan, std::size_t n)
{
    const TRaum* r = plan.room(n);
    return r ? r->Kuerzel.str() : std::string();
}
std::string subjectName(const tdaten2& plan, std::size_t n)
{
    const TFach* f = plan.subject(n);
    return f ? f->Kuerzel.str() : std::string();
}
std::string specialHourName(const tdaten2& plan, std::size_t n)
{
    return n >= 1 && n <= plan.SonderstundenMax && n <= kMaxSonderstunden ? plan.Sonderstunden[n].Kuerzel.str()
                                                                          : std::string();
}
std::string supervisionPlaceName(const tdaten2& plan, std::size_t duty)
{
    if (duty < 1 || duty > kMaxAufsichten)
        return {};
    const TAufsichtsort* place = plan.supervisionPlace(plan.Aufsichten[duty].Ort);
    return place ? place->Name.str() : std::string();
}
std::string slotLabel(const tdaten2& plan, std::size_t slot) { return FormatSlotLabel(plan, slot & 0xFF); }

std::uint16_t lookup(const tdaten2& plan, TKLRArt kind, std::string_view name)
{
    return name.empty() ? 0 : FindEntityByShortName(plan, kind, name);
}

char codeLetter(const TCodeEintrag* table, std::size_t count, std::size_t index)
{
    return index >= 1 && index < count ? table[index].Zeichen : 0;
}

void appendLetter(std::string& line, char letter)
{
    if (letter)
        line += letter;
    line += '|';
}

void appendField(std::string& line, std::string_view value)
{
    // The bar ends a field and a line break the entry, and the format has no escape: a typed
    // bar is written as the broken bar, which looks alike and any reader takes as text.
    for (const char c : value)
        line += c == '|' ? '\xA6' : c == '\r' || c == '\n' ? ' ' : c;
    line += '|';
}

bool hasFreeText(const std::optional<std::vector<std::string>>& text) { return text && !text->empty(); }

fs::path dataFile(const SubstContext& ctx, const std::string& name) { return ctx.Optionen.vtpfad / name; }

bool startsWithDash(std::string_view line) { return !line.empty() && line.front() == '-'; }

void emptyRecord(const SubstContext& ctx, TTagesplan& day)
{
    for (std::size_t i = 1; i <= std::size_t{day.EintragZahl} + 1 && i < day.Eintraege.size(); ++i)
        ResetDayEntry(ctx, day.Eintraege[i]);
    day.EintragZahl = 0;
    for (std::size_t i = 1; i <= day.MehrarbeitZahl && i < day.Mehrarbeit.size(); ++i)
        day.Mehrarbeit[i] = TMehrarbeitseintrag{};
    day.MehrarbeitZahl = 0;
    day.Freitext.reset();
    day.Freitext2.reset();
    day.Geaendert = 0;
    day.KlassenZaehler = {};
    day.StufenZaehler = {};
    day.loadedText.clear();
    day.loadedFrom.clear();
    day.droppedLines = 0;
    day.cutShort = false;
    day.unmappableCharacters = 0;
    day.missingSection.clear();
    day.readAgainstShortPlan = false;
}

// The lines of one section of a day file text ("-Vertretungen-" or "-Mehrarbeit-").
std::vector<std::string> sectionLines(std::string_view text, std::string_view section)
{
    std::vector<std::string> found;
    bool inside = false;
    for (std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        if (startsWithDash(line))
            inside = line == section;
        else if (inside && !line.empty())
            found.emplace_back(line);
    }
    return found;
}

// A record line as the planner reads it: its slot, teacher, class and room. An absence is named
// by its teacher and class alone: its periods are the planner's to change.
std::string describeRecordLine(std::string_view line, bool extraWork)
{
    std::string text;
    FieldReader f(line);
    const auto flags = TryParseInteger(f.next());
    const bool absence = !extraWork && flags && (static_cast<std::uint32_t>(*flags) & EntryFlag::Absence);
    for (int i = 0; i < 4; ++i) {
        std::string_view field = f.next();
        while (!field.empty() && field.back() == ' ')
            field.remove_suffix(1);
        if (!field.empty() && !(absence && i == 0))
            text += (text.empty() ? "" : " ") + std::string(field);
    }
    return (absence ? "abwesend " : "") + text;
}

// The entries and extra-work records of the file that the new text lacks, in file order; an
// entry whose slot, teacher, class and room stay counts as kept, whatever else changed.
std::vector<std::string> entriesNotHeld(std::string_view fileText, std::string_view newText)
{
    std::vector<std::string> lost;
    for (const char* section : {kEntriesSection, kExtraWorkSection}) {
        std::vector<std::string> held;
        const bool extraWork = section == kExtraWorkSection;
        for (const std::string& line : sectionLines(newText, section))
            held.push_back(describeRecordLine(line, extraWork));
        std::sort(held.begin(), held.end());
        for (const std::string& line : sectionLines(fileText, section)) {
            const std::string entry = describeRecordLine(line, extraWork);
            const auto at = std::lower_bound(held.begin(), held.end(), entry);
            if (at != held.end() && *at == entry)
                held.erase(at);
            else
                lost.push_back((extraWork ? "Mehrarbeit " : "") + entry);
        }
    }
    return lost;
}

// "yyyymmdd-hhmmss" of the local time, for the names of kept copies.
std::string localTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

fs::path KeepCopyInBackupFolder(const SubstContext& ctx, const fs::path& file, const std::string& name)
{
    const fs::path folder = ctx.Optionen.vtpfad / "mehrsic";
    const auto original = platform::readWholeFile(file, kMaxDayFileBytes);
    if (!original || !platform::createPrivateFolder(folder))
        return {};
    const std::string stem = name + "." + localTimeStamp();
    for (int n = 1; n < 100; ++n) {
        const fs::path copy = folder / (n == 1 ? stem : stem + "-" + std::to_string(n));
        // Exclusive, so that a copy made in the same second is never replaced.
        const platform::FileResult made = platform::createFileExclusively(copy, *original);
        if (made)
            return copy;
        if (made.errorNumber != EEXIST)
            return {};
    }
    return {};
}

std::string BuildDayFileName(const SubstContext& ctx, std::size_t planIndex, std::int32_t date)
{
    std::string name = "v";
    name += EncodePlanDigit(static_cast<int>(planIndex));
    name += date <= ctx.PlanZahlGrenze() ? std::string("000000") : FormatDdMmYy(date);
    name += ".vt";
    return name;
}

std::string DayFileName(SubstContext& ctx, const TTagesplan& day)
{
    const std::size_t index = IsPermanentPlan(ctx, day) ? static_cast<std::size_t>(std::max(day.Datum, 0))
                                                        : GetPlanIndexForDate(ctx, day.Datum);
    return "y" + BuildDayFileName(ctx, index, day.Datum);
}

// --- entry lines ---

std::string FormatEntryLine(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    const bool permanent = IsPermanentPlan(ctx, day);
    const bool absence = e.isAbsence();
    std::uint32_t flags = e.Flags & ~EntryFlag::Visited;
    if (e.VerlegtVon != 0 || e.VerlegtNach != 0)
        flags |= EntryFlag::Relocated;
    else
        flags &= ~EntryFlag::Relocated;
    std::string line;
    appendField(line, std::to_string(flags));
    if (permanent) {
        appendField(line, FormatDottedDate(e.VonDatum));
        appendField(line, FormatDottedDate(e.BisDatum));
    }
    if (!absence)
        appendField(line, slotLabel(plan, e.Slot));
    else if (!permanent)
        appendField(line, FormatPeriodMaskText(ctx, day, e.Stundenmaske, true));
    else
        appendField(line, "");
    appendField(line, teacherName(plan, e.Lehrer));
    const bool supervision = e.has(EntryFlag::Supervision);
    const bool special = e.has(EntryFlag::SpecialHour) && !supervision;
    if (supervision)
        appendField(line, supervisionPlaceName(plan, e.Klasse));
    else if (special)
        appendField(line, specialHourName(plan, e.Klasse));
    else
        appendField(line, className(plan, e.Klasse));
    if (e.has(EntryFlag::Exam) && !absence)
        appendField(line, std::to_string(e.Stundenmaske));
    else
        appendField(line, roomName(plan, e.Raum));
    if (!absence) {
        appendField(line, teacherName(plan, e.Vertreter));
        appendField(line, roomName(plan, e.Vertretungsraum));
    }
    appendField(line, e.Kommentar.view());
    if ((flags & EntryFlag::Relocated) || e.kind() == EntryKind::VerlegtAuf || e.kind() == EntryKind::Statt) {
        appendField(line, std::to_string(e.VerlegtVon >> 8));
        appendField(line, slotLabel(plan, e.VerlegtVon));
        appendField(line, std::to_string(e.VerlegtNach >> 8));
        appendField(line, slotLabel(plan, e.VerlegtNach));
    }
    if (supervision)
        appendField(line, e.Klasse <= kMaxAufsichten ? std::to_string(plan.Aufsichten[e.Klasse].Lage) : "0");
    else if (special)
        appendField(line, "");
    else
        appendField(line, subjectName(plan, e.Fach));
    appendLetter(line, AbsenceReasonLetter(ctx, e.Fehlgrund));
    if (!absence) {
        appendLetter(line, codeLetter(Vertretungskategorien.data(), Vertretungskategorien.size(), e.Kategorie));
        appendLetter(line, codeLetter(Vertretungsarten.data(), Vertretungsarten.size(), e.Art));
    } else if (e.Klasse != 0 || e.has(EntryFlag::WholeSchool)) {
        appendLetter(
            line, codeLetter(Klassenabwesenheitsarten.data(), Klassenabwesenheitsarten.size(), e.classAbsenceMode()));
    }
    appendField(line, e.Kommentar2.view());
    appendField(line, e.Feingrund.view());
    return line;
}

bool ParseEntryLine(SubstContext& ctx, TTagesplan& day, std::size_t index, std::string_view line, bool* namesLost)
{
    tdaten2& plan = *day.Plan;
    // A name the timetable does not know reads as none: the line keeps its place, the name is lost.
    auto known = [&](TKLRArt kind, std::string_view name) {
        const std::uint16_t found = lookup(plan, kind, name);
        if (found == 0 && !name.empty() && namesLost)
            *namesLost = true;
        return found;
    };
    TVertretungseintrag& e = day.Eintraege[index];
    const bool permanent = IsPermanentPlan(ctx, day);
    FieldReader f(line);
    const auto flags = TryParseInteger(f.next());
    if (!flags)
        return false;
    e.Flags = static_cast<std::uint32_t>(*flags) & ~EntryFlag::Visited;
    const bool absence = e.isAbsence();
    if (permanent) {
        const std::int32_t from = ParseDateText(ctx, f.next());
        const std::int32_t to = ParseDateText(ctx, f.next());
        if (from < 1 || to < 1)
            return false;
        e.VonDatum = from;
        e.BisDatum = to;
    }
    const std::string_view where = f.next();
    if (!absence) {
        const std::uint16_t slot = lookup(plan, EntityKind::Slots, where);
        if (slot == 0 || (!permanent && plan.SlotTag[slot] != day.Wochentag))
            return false;
        e.Slot = slot;
    } else if (!permanent) {
        std::uint32_t mask = 0;
        if (!ParsePeriodMaskText(plan, where, mask))
            return false;
        e.Stundenmaske = mask;
    }
    e.Lehrer = known(EntityKind::Teachers, f.next());
    const bool supervision = e.has(EntryFlag::Supervision);
    const bool special = e.has(EntryFlag::SpecialHour) && !supervision;
    const std::string placeName(f.next());
    if (special)
        e.Klasse = known(EntityKind::SpecialHours, placeName);
    else if (!supervision)
        e.Klasse = known(EntityKind::Classes, placeName);
    const std::string_view roomField = f.next();
    if (e.has(EntryFlag::Exam) && !absence) {
        const auto number = TryParseInteger(roomField);
        e.Stundenmaske = number ? static_cast<std::uint32_t>(*number) : 0;
    } else {
        e.Raum = lookup(plan, EntityKind::Rooms, roomField);
        // A room blocked for an exam may be one the timetable does not know yet.
        if (e.Raum == 0 && !roomField.empty() && (e.Flags & EntryFlag::ExamAbsence) == EntryFlag::ExamAbsence &&
            plan.RaeumeZahl < kMaxRaeume && AddRoom(plan, roomField)) {
            e.Raum = plan.RaeumeZahl;
            plan.room(e.Raum)->Platzzahl = 0;
        }
        if (e.Raum == 0 && !roomField.empty() && namesLost)
            *namesLost = true;
    }
    if (!absence) {
        e.Vertreter = known(EntityKind::Teachers, f.next());
        e.Vertretungsraum = known(EntityKind::Rooms, f.next());
    }
    e.Kommentar = f.next();
    if (e.has(EntryFlag::Relocated) || e.kind() == EntryKind::VerlegtAuf || e.kind() == EntryKind::Statt) {
        auto side = [&](bool required, std::uint16_t& reference) {
            const std::string_view offsetField = f.next();
            const std::string_view slotField = f.next();
            const auto offset = TryParseInteger(offsetField);
            if (!offset && (required || !offsetField.empty()))
                return !required;
            const std::int32_t value = offset.value_or(0);
            if (!((value >= 0 && value <= 28) || (value >= 228 && value <= 256)))
                return false;
            const std::uint16_t slot = lookup(plan, EntityKind::Slots, slotField);
            // "verlegt auf " typed without a moved-to slot is kept as typed and written as "0|?":
            // no reference, which reads back as none.
            const bool none = value == 0 && (slotField.empty() || slotField == FormatSlotLabel(plan, 0));
            if (slot == 0 && required && !none)
                return false;
            reference = static_cast<std::uint16_t>(((value & 0xFF) << 8) | slot);
            return true;
        };
        if (!side(e.kind() == EntryKind::Statt, e.VerlegtVon) ||
            !side(e.kind() == EntryKind::VerlegtAuf, e.VerlegtNach))
            return false;
    }
    const std::string_view subjectField = f.next();
    if (supervision) {
        const auto position = TryParseInteger(subjectField);
        if (!position || *position < 0 || *position > 2)
            return false;
        // An additional supervision ("Aufsicht einsetzen" on an entry without absent teacher)
        // names no teacher: the first duty of that place, position and slot is the one it shows.
        std::uint16_t duty = 0;
        for (std::size_t a = 1; a <= plan.AufsichtenZahl && a <= kMaxAufsichten && duty == 0; ++a) {
            const TAufsicht& d = plan.Aufsichten[a];
            if (d.Lage == *position && d.Slot == e.Slot && (d.Lehrer == e.Lehrer || e.Lehrer == 0) &&
                supervisionPlaceName(plan, a) == placeName)
                duty = static_cast<std::uint16_t>(a);
        }
        if (duty == 0)
            return false;
        e.Klasse = duty;
    } else if (!special) {
        e.Fach = known(EntityKind::Subjects, subjectField);
    }
    const std::string_view reasonField = f.next();
    const int reason = reasonField.empty() ? 0 : FindAbsenceReasonByLetter(ctx, reasonField[0]);
    e.Fehlgrund = static_cast<std::uint16_t>(reason < 0 ? 0 : reason);
    auto letter = [](std::string_view field) { return field.empty() ? '\0' : field[0]; };
    if (!absence) {
        e.Kategorie = CodeIndexOfLetter(Vertretungskategorien.data(), Vertretungskategorien.size(), letter(f.next()));
        e.Art = CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), letter(f.next()));
    } else if (e.Klasse != 0 || e.has(EntryFlag::WholeSchool)) {
        const std::uint16_t mode =
            CodeIndexOfLetter(Klassenabwesenheitsarten.data(), Klassenabwesenheitsarten.size(), letter(f.next()));
        e.Vertreter = static_cast<std::uint16_t>(mode << 8);
    }
    e.Kommentar2 = f.next();
    const std::string_view fine = f.next();
    if (IsKnownFineReason(ctx.Listen.Feingruende, fine))
        e.Feingrund = fine;
    if (absence ? !IsAbsenceEntryUsed(day, index) : !IsSubstitutionEntryUsed(day, index))
        return false;
    if (!absence && !e.has(EntryFlag::Exam) &&
        IsDuplicateSubstitution(ctx, day, index, e.Slot, false, e.Flags, e.Raum, e.Klasse, e.Lehrer))
        return false;
    // A lesson entry whose class is not the teacher's lesson in that slot takes the lesson's class.
    if ((e.Flags & EntryFlag::RecordTypeMask) == 0 && e.kind() != EntryKind::Schulaufgabe && e.Lehrer != 0 && e.Slot != 0) {
        const int lesson = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot);
        if (lesson > 0 && !IsTeacherClassInCoupling(plan, e.Klasse, e.Lehrer, static_cast<std::size_t>(lesson)))
            e.Klasse = plan.unit(static_cast<std::size_t>(lesson))->Klasse;
    }
    e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, index));
    if (e.kind() == EntryKind::Schulaufgabe && e.Einheit != 0 &&
        !IsTeacherClassInCoupling(plan, e.Klasse, e.Lehrer, e.Einheit))
        e.Einheit = 0;
    return true;
}

std::string FormatExtraWorkLine(const TTagesplan& day, std::size_t record)
{
    const tdaten2& plan = *day.Plan;
    const TMehrarbeitseintrag& m = day.Mehrarbeit[record];
    return std::to_string(m.Flags) + "|" + teacherName(plan, m.Lehrer) + "|" + className(plan, m.Klasse) + "|" +
           (m.Slot ? slotLabel(plan, m.Slot) : std::string());
}

bool ParseExtraWorkLine(TTagesplan& day, std::size_t record, std::string_view line, bool* namesLost)
{
    const tdaten2& plan = *day.Plan;
    FieldReader f(line);
    const auto flags = TryParseInteger(f.next());
    const std::uint16_t teacher = lookup(plan, EntityKind::Teachers, f.next());
    const std::string_view classField = f.next();
    const std::uint16_t klasse = lookup(plan, EntityKind::Classes, classField);
    if (klasse == 0 && !classField.empty() && namesLost)
        *namesLost = true;
    const std::uint16_t slot = lookup(plan, EntityKind::Slots, f.next());
    if (!flags || teacher == 0 || slot == 0)
        return false;
    TMehrarbeitseintrag& m = day.Mehrarbeit[record];
    m.Flags = static_cast<std::uint32_t>(*flags);
    m.Lehrer = teacher;
    m.Klasse = klasse;
    m.Slot = static_cast<std::uint8_t>(slot);
    return true;
}

// --- whole files ---

std::string BuildDayFileText(const SubstContext& ctx, TTagesplan& day)
{
    std::string text;
    auto line = [&](std::string_view l) {
        text.append(l);
        text += "\r\n";
    };
    line(kEntriesSection);
    // A blank entry (the spare row a grid keeps for typing) is no data and is never written.
    if (day.Plan)
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            if (day.Eintraege[i].isAbsence() ? IsAbsenceEntryUsed(day, i) : IsSubstitutionEntryUsed(day, i))
                line(FormatEntryLine(ctx, day, i));
    if (!IsPermanentPlan(ctx, day)) {
        line(kExtraWorkSection);
        if (day.Plan)
            for (std::size_t i = 1; i <= day.MehrarbeitZahl; ++i)
                line(FormatExtraWorkLine(day, i));
    }
    auto freeText = [&](const char* section, const std::optional<std::vector<std::string>>& lines) {
        if (!hasFreeText(lines))
            return;
        line(section);
        for (std::string l : *lines) {
            // A line break inside a line would change the file's sections.
            for (char& ch : l)
                if (ch == '\n')
                    ch = ' ';
            line(l);
        }
    };
    freeText(kFreeTextSection, day.Freitext);
    freeText(kFreeText2Section, day.Freitext2);
    return text;
}

std::string MissingDayFileSection(std::string_view text, bool permanent)
{
    // The sections as the reader switches them; after "-Freitext2-" every line is text.
    bool entries = false, extraWork = false, records = false;
    int freeText = -1, freeText2 = -1; // lines of each free text, -1 before its section line
    for (const std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        if (freeText2 >= 0) {
            ++freeText2;
        } else if (line == kFreeText2Section && (records || freeText >= 0)) {
            freeText2 = 0;
        } else if (freeText >= 0) {
            ++freeText;
        } else if (line == kEntriesSection) {
            entries = records = true;
        } else if (line == kExtraWorkSection && records) {
            extraWork = true;
        } else if (line == kFreeTextSection && records) {
            freeText = 0;
        }
    }
    if (!entries)
        return kEntriesSection;
    if (!permanent && !extraWork)
        return kExtraWorkSection;
    // A free text is written only with its lines.
    if (freeText == 0)
        return kFreeTextSection;
    if (freeText2 == 0)
        return kFreeText2Section;
    return {};
}

std::size_t ParseDayFileText(SubstContext& ctx, TTagesplan& day, std::string_view text)
{
    if (!day.Plan)
        return 0;
    const std::vector<std::string_view> lines = platform::splitLines(text, platform::LineEnds::Lf);
    const bool permanent = IsPermanentPlan(ctx, day);
    // Only a section line switches the section: any other line beginning with "-" (a header
    // written twice, a stray line) is read in its place, so no entry after it is lost.
    enum class Section { Before, Entries, ExtraWork, Unknown, FreeText, FreeText2 };
    Section section = Section::Before;
    std::size_t dropped = 0;
    for (const std::string_view line : lines) {
        const bool records = section == Section::Entries || section == Section::ExtraWork || section == Section::Unknown;
        if (section != Section::FreeText2) {
            if (line == kFreeText2Section && section != Section::Before) {
                section = Section::FreeText2;
                day.Freitext2.emplace();
                continue;
            }
            if (section == Section::FreeText)
                day.Freitext->emplace_back(line);
            else if (line == kEntriesSection && section != Section::FreeText) {
                section = Section::Entries;
            } else if (line == kExtraWorkSection && records) {
                // A permanent plan keeps no extra work: such lines are dropped.
                section = permanent ? Section::Unknown : Section::ExtraWork;
                if (!permanent)
                    day.Zustand &= static_cast<std::uint16_t>(~DayState::NoExtraWorkSection);
            } else if (line == kFreeTextSection && records) {
                section = Section::FreeText;
                day.Freitext.emplace();
            } else if (line.empty()) {
            } else if (section == Section::Entries) {
                if (!AppendDayEntry(ctx, day)) {
                    ++dropped;
                    continue;
                }
                bool namesLost = false;
                if (!ParseEntryLine(ctx, day, day.EintragZahl, line, &namesLost)) {
                    RemoveLastDayEntry(ctx, day);
                    ++dropped;
                } else if (namesLost) {
                    ++dropped;
                }
            } else if (section == Section::ExtraWork) {
                // The timetable planner keeps no extra-work records.
                if (!ctx.isSubstitutionPlanner())
                    continue;
                if (day.MehrarbeitZahl >= kMaxExtraWorkRecords || !AppendExtraWorkRecord(ctx, day)) {
                    ++dropped;
                    continue;
                }
                bool namesLost = false;
                if (!ParseExtraWorkLine(day, day.MehrarbeitZahl, line, &namesLost)) {
                    RemoveLastExtraWorkRecord(ctx, day);
                    ++dropped;
                } else if (namesLost) {
                    ++dropped;
                }
            } else {
                ++dropped;
            }
            continue;
        }
        day.Freitext2->emplace_back(line);
    }
    return dropped;
}

namespace {

// An entry made for an absent teacher whose room is away as well is marked for the room too;
// when the teacher is no longer away it stands for the room alone.
void recheckGeneratedEntries(SubstContext& ctx, TTagesplan& day, bool permanent)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        TVertretungseintrag& e = day.Eintraege[i];
        if (e.isAbsence() || !e.has(EntryFlag::TeacherAbsent))
            continue;
        const int cause = permanent ? GetPermanentAbsenceCause(ctx, day, i) : GetDayAbsenceCause(ctx, day, i);
        if (!(cause & AbsenceCause::Room))
            continue;
        e.Flags |= EntryFlag::RoomAbsent;
        if (!(cause & AbsenceCause::Teacher))
            e.Flags &= ~EntryFlag::TeacherAbsent;
    }
}

// A day read anew extends the statistics to its date and takes in the permanent plan of its
// timetable, whose standing absences and substitutions hold for it as for every other day.
void mergePermanentPlan(SubstContext& ctx, TTagesplan& day, bool count)
{
    bool rebuild = false;
    // A day read for another day's counts leaves the statistics as they are.
    if (ctx.isSubstitutionPlanner() && ctx.Statistik && !(day.Zustand & DayState::ReadForCounts)) {
        TMehrarbeitsstatistik& stat = *ctx.Statistik;
        if (day.Datum < stat.VonDatum || day.Datum >= stat.BisDatum) {
            stat.VonDatum = std::min(stat.VonDatum, day.Datum);
            stat.BisDatum = std::max(stat.BisDatum, day.Datum + 1);
            rebuild = true;
        }
    }
    if (DayHandle permanent = GetDayPlan(ctx, static_cast<std::int32_t>(day.PlanIndex))) {
        std::string message;
        ApplyPermanentPlanToDay(ctx, *permanent, day, message);
        rebuild = true;
    }
    if (rebuild && ctx.isSubstitutionPlanner())
        RebuildDayExtraWork(ctx, day, count);
}

} // namespace

bool LoadDayPlan(SubstContext& ctx, TTagesplan& day, std::size_t planIndex, DayRead read)
{
    // What the last read booked and no file holds would be booked a second time.
    TakeBackLoadBookings(ctx, day);
    emptyRecord(ctx, day);
    // The holders of a record keep it even while it is read again.
    day.PlanIndex = static_cast<std::uint16_t>(planIndex);
    const bool permanent = IsPermanentPlan(ctx, day);
    if (permanent) {
        day.Wochentag = 0;
        day.Datum = static_cast<std::int32_t>(planIndex);
        day.Phasen = 0xFFFF;
    } else {
        day.Wochentag = static_cast<std::uint16_t>(DayOfWeek(day.Datum));
        day.Phasen = GetDatePhases(ctx, day.Datum);
        if (day.Datum < ctx.Aeltester)
            ctx.Aeltester = day.Datum;
    }
    day.Zustand = DayState::NoExtraWorkSection;
    if (read == DayRead::ForCounts)
        day.Zustand |= DayState::ReadForCounts;
    day.Nutzung = ++ctx.Tagescache.Nutzungszaehler;
    if (!permanent)
        day.PlanIndex = static_cast<std::uint16_t>(GetPlanIndexForDate(ctx, day.Datum));
    tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    if (!t) {
        day.Plan = nullptr;
        return false;
    }
    if (!t->Plan) {
        if (!LoadPlanTimetable(ctx, day.PlanIndex)) {
            day.Plan = nullptr;
            return false;
        }
        if (ctx.isSubstitutionPlanner())
            t->StatistikVerknuepft = ctx.Hooks->LoadStatistics(ctx, day.PlanIndex) ? 1 : 0;
    }
    day.Plan = t->Plan.get();
    bool ok = true;
    day.droppedLines = 0;
    day.cutShort = false;
    const fs::path file = dataFile(ctx, DayFileName(ctx, day));
    std::error_code ec;
    if (fs::exists(file, ec)) {
        const auto bytes = platform::readWholeFile(file, kMaxDayFileBytes);
        if (bytes) {
            // Written in Windows-1252; an editor may have saved it as UTF-8, perhaps with a mark.
            PlanTextDecoding decoded = DecodePlanText(*bytes);
            const std::string text = decoded.refusal.empty() ? std::move(decoded.text) : *bytes;
            day.unmappableCharacters = decoded.refusal.empty() ? decoded.unmappable : 0;
            day.droppedLines = ParseDayFileText(ctx, day, text);
            // Every day file this program writes has its section line and ends with a line break.
            day.cutShort = text.empty() || (text.back() != '\n' && text.back() != '\r');
            // Cut at a line end, the file lacks a section line or the text after one.
            if (!text.empty() && !day.cutShort)
                day.missingSection = MissingDayFileSection(text, permanent);
            day.Zustand |= DayState::Loaded;
        } else {
            day.Zustand |= DayState::Unreadable;
            ok = false;
        }
    } else {
        day.Zustand |= DayState::Loaded;
    }
    // Held while its absences are worked in: a chain text in their message fetches other days,
    // and those must never take this record's place in the cache.
    ++day.Referenzen;
    if (ctx.isSubstitutionPlanner())
        recheckGeneratedEntries(ctx, day, permanent);
    if (permanent) {
        PurgeExpiredPermanentEntries(ctx, day);
        GenerateAbsenceEntries(ctx, day);
    } else {
        if (ctx.Optionen.Alterskontrolle && day.Datum <= ctx.Tagesdatum() - 15)
            day.Zustand |= DayState::Frozen;
        const bool count =
            (day.Zustand & (DayState::Frozen | DayState::Unreadable | DayState::ReadForCounts)) == 0;
        day.recordingBookings = true;
        mergePermanentPlan(ctx, day, count);
        ctx.Hooks->FinishLoadedDay(ctx, day, count);
        day.recordingBookings = false;
    }
    --day.Referenzen;
    if (std::size_t{day.EintragZahl} + 1 < day.Eintraege.size())
        ResetDayEntry(ctx, day.Eintraege[day.EintragZahl + 1u]);
    day.loadedText = BuildDayFileText(ctx, day);
    day.loadedFrom = file.string();
    day.readAgainstShortPlan = t->incomplete;
    if (read == DayRead::ForCounts) {
        day.Geaendert = 0;
    } else if (!day.loadBookings.empty()) {
        // What the permanent plan brought in was booked: the day is written with its records,
        // so that no later read books them again.
        day.loadedText.clear();
        day.Geaendert = 1;
    }
    return ok;
}

namespace {

// What reading found wrong with a day's file, as the middle of a sentence after its name.
std::string damageDescription(const TTagesplan& day)
{
    std::string text;
    if (day.droppedLines > 0)
        text = "enthielt " + std::to_string(day.droppedLines)
            + (day.droppedLines == 1 ? " Zeile, die" : " Zeilen, die") + " nicht vollst\xE4ndig gelesen werden konnten";
    if (day.cutShort && day.droppedLines == 0 && day.EintragZahl == 0 && day.MehrarbeitZahl == 0)
        text += "war leer oder abgeschnitten";
    else if (day.cutShort)
        text += std::string(text.empty() ? "" : " und ") + "endete mitten in einer Zeile";
    if (!day.missingSection.empty())
        text += std::string(text.empty() ? "" : " und ") + "war unvollst\xE4ndig: " +
                (day.missingSection == kFreeTextSection || day.missingSection == kFreeText2Section
                     ? "nach der Zeile \"" + day.missingSection + "\" fehlte ihr Text"
                     : "ihr fehlte die Zeile \"" + day.missingSection + "\", die jede Tagesdatei hat");
    if (day.unmappableCharacters > 0)
        text += std::string(text.empty() ? "" : " und ") + "ist in UTF-8 gespeichert: " +
                std::to_string(day.unmappableCharacters) +
                " Zeichen ohne Entsprechung in Windows-1252 wurden als \"?\" gelesen";
    return text;
}

// Named entries as a list for a message, one a line.
std::string entryList(const std::vector<std::string>& entries)
{
    constexpr std::size_t kShown = 15;
    std::string list;
    for (std::size_t i = 0; i < entries.size() && i < kShown; ++i)
        list += "\r\n  " + entries[i];
    if (entries.size() > kShown)
        list += "\r\n  ... und " + std::to_string(entries.size() - kShown) + " weitere";
    return list;
}

// Before a file read damaged or against a timetable read short is replaced, it is kept aside
// as it was and the planner hears what goes; false (after the warning) when no copy could be
// made, and the file is then not replaced.
bool keepCopyBeforeReplacing(SubstContext& ctx, TTagesplan& day, const fs::path& file, const std::string& name,
                             std::string_view newText)
{
    if (!day.readDamaged() && !day.readAgainstShortPlan)
        return true;
    auto done = [&day] {
        day.droppedLines = 0;
        day.cutShort = false;
        day.unmappableCharacters = 0;
        day.missingSection.clear();
        day.readAgainstShortPlan = false;
        return true;
    };
    std::error_code ec;
    if (!fs::exists(file, ec))
        return done();
    const std::string damage = day.readDamaged() ? damageDescription(day) : std::string();
    const std::string timetable = ctx.timetable(day.PlanIndex) ? ctx.timetable(day.PlanIndex)->Dateiname : "";
    const std::string shortPlan = " wurde mit dem unvollst\xE4ndig gelesenen Stundenplan " + timetable + " ge\xF6" "ffnet";
    std::vector<std::string> lost;
    if (day.readAgainstShortPlan)
        if (const auto old = platform::readWholeFile(file, kMaxDayFileBytes))
            lost = entriesNotHeld(*old, newText);
    const fs::path copy = KeepCopyInBackupFolder(ctx, file, name);
    if (copy.empty()) {
        ShowWarning("Die Tagesdatei " + name + (damage.empty() ? shortPlan : " " + damage) + ".\r\nVon ihr konnte "
                    "keine Kopie angelegt werden; damit nichts verloren geht, wird sie nicht \xFC" "berschrieben.");
        return false;
    }
    const std::string kept = "Die Datei, wie sie war, wurde aufbewahrt als\r\n" + copy.string();
    if (!damage.empty())
        ShowWarning("Die Tagesdatei " + name + " " + damage + "; was fehlte, fehlt auch beim Speichern.\r\n" + kept);
    if (!lost.empty())
        ShowWarning("Die Tagesdatei " + name + shortPlan + ". Diese Eintr\xE4ge kann der Stundenplan nicht "
                    "aufnehmen; sie fehlen nach dem Speichern in der Tagesdatei:" + entryList(lost) + "\r\n" + kept);
    return done();
}

} // namespace

std::string DamagedDayFileText(SubstContext& ctx, const TTagesplan& day)
{
    return "Die Tagesdatei " + DayFileName(ctx, day) + " " + damageDescription(day)
        + ".\r\nWas in ihr nicht gelesen werden konnte, fehlt in diesem Tag. Bevor der Tag gespeichert wird, "
          "wird die Datei, wie sie ist, im Ordner \"mehrsic\" aufbewahrt.";
}

std::string UnreadableDayFileText(SubstContext& ctx, const TTagesplan& day)
{
    const std::string name = DayFileName(ctx, day);
    const fs::path file = dataFile(ctx, name);
    std::string cause;
    std::error_code ec;
    if (fs::is_directory(file, ec))
        cause = platform::describeErrno(EISDIR);
    else if (const auto size = fs::file_size(file, ec); !ec && size > kMaxDayFileBytes)
        cause = platform::describeErrno(EFBIG);
    else
        platform::readWholeFile(file, kMaxDayFileBytes, &cause);
    return "Die Tagesdatei " + name + " konnte beim \xD6" "ffnen nicht gelesen werden" +
           (cause.empty() ? std::string() : " (" + cause + ")") +
           ".\r\nDamit ihr Inhalt nicht verloren geht, wird sie nicht \xFC" "berschrieben.";
}

int SaveDayPlan(SubstContext& ctx, TTagesplan& day)
{
    if (!ctx.isSubstitutionPlanner())
        return 0;
    // Not written is not saved: the caller names the day and keeps it changed.
    if (!ctx.MayWriteSharedData())
        return DaySaveError::DataFolder;
    ClearEntryMarks(day);
    const std::string name = DayFileName(ctx, day);
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    if (!day.Plan || !t || !t->StatistikVerknuepft || (day.Zustand & DayState::ReadForCounts))
        return 0;
    // Over a timetable read short the day lacks what its file holds; nothing of it is written.
    if (t->incomplete && !t->incompleteAccepted)
        return 0;
    const fs::path file = dataFile(ctx, name);
    const std::string text = BuildDayFileText(ctx, day);
    // Marked changed is not changed: opening a page derives the absences again, and a day only
    // looked at keeps its file as it is, with the lines this program could not read.
    const bool asRead = text == day.loadedText && file.string() == day.loadedFrom;
    if (asRead && (day.readDamaged() || (day.Zustand & DayState::Unreadable)))
        return 0;
    if (day.Zustand & DayState::Unreadable) {
        ShowWarning(UnreadableDayFileText(ctx, day));
        return DaySaveError::UnreadableFile;
    }
    const bool permanent = IsPermanentPlan(ctx, day);
    const tdaten2& plan = *day.Plan;
    const bool onWeekday = day.Wochentag >= 1 && day.Wochentag <= plan.TageZahl;
    if (!ctx.Sandkastenmodus && !permanent && (!onWeekday || !IsSchoolDay(ctx, day.Datum)) && day.EintragZahl == 0 &&
        day.MehrarbeitZahl == 0 && !hasFreeText(day.Freitext) && !hasFreeText(day.Freitext2)) {
        std::error_code ec;
        int errors = 0;
        if (!keepCopyBeforeReplacing(ctx, day, file, name, text))
            return DaySaveError::DataFolder;
        if (fs::exists(file, ec) && !fs::remove(file, ec))
            errors |= DaySaveError::DataFolder;
        ctx.Hooks->UpdateStatisticsFromDay(ctx, day);
        return errors;
    }
    if (!permanent && !onWeekday)
        return 0;
    // The counts are derived afresh all the same: the statistics file may lack the day's section.
    std::error_code ec;
    if (asRead && fs::is_regular_file(file, ec)) {
        ctx.Hooks->UpdateStatisticsFromDay(ctx, day);
        return 0;
    }
    if (!keepCopyBeforeReplacing(ctx, day, file, name, text))
        return DaySaveError::DataFolder;
    int errors = 0;
    if (!platform::writeFileAtomically(file, text)) {
        errors |= DaySaveError::DataFolder;
    } else {
        day.loadedText = text;
        day.loadedFrom = file.string();
        // The file holds the records now: reading it again books nothing.
        day.loadBookings.clear();
    }
    if (ctx.Optionen.Mitsicherung && !ctx.Sandkastenmodus &&
        !platform::writeFileAtomically(ctx.Optionen.vtpfadsic / name, text))
        errors |= DaySaveError::BackupFolder;
    ctx.Hooks->UpdateStatisticsFromDay(ctx, day);
    return errors;
}

void SaveChangedDaysStatistics(SubstContext& ctx)
{
    if (!ctx.isSubstitutionPlanner())
        return;
    // A day still as read from a file with dropped lines would count less than its file holds.
    for (auto& day : ctx.Tagescache.Tage)
        if (day->Geaendert && day->Datum > ctx.PlanZahlGrenze() &&
            !((day->readDamaged() || day->readAgainstShortPlan) && BuildDayFileText(ctx, *day) == day->loadedText))
            ctx.Hooks->UpdateStatisticsFromDay(ctx, *day);
}

// --- deleting ---

namespace {

// The day files of the data folder ("y*.vt").
std::vector<fs::path> listDayFiles(const SubstContext& ctx)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(ctx.Optionen.vtpfad, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && name[0] == 'y' && name.ends_with(".vt") && it->is_regular_file(ec))
            files.push_back(it->path());
    }
    return files;
}

void eraseSections(tnewinifile& statistics, const std::function<bool(const std::string&)>& doomed)
{
    std::vector<std::string> sections;
    statistics.ReadSections(sections);
    for (const std::string& s : sections)
        if (doomed(s))
            statistics.EraseSection(s);
}

// The copy held in memory is written back whole on saving all data, so the sections go from it
// as well as from the file, or they would return with the next save.
void eraseStatisticsSections(const SubstContext& ctx, const std::function<bool(const std::string&)>& doomed)
{
    if (ctx.Hooks)
        if (tnewinifile* held = ctx.Hooks->HeldStatisticsFile())
            eraseSections(*held, doomed);
    const fs::path file = ctx.Optionen.vtpfad / "mehr.vt";
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    tnewinifile statistics(file);
    eraseSections(statistics, doomed);
}

} // namespace

void DeleteOldDayFiles(SubstContext& ctx)
{
    if (!ctx.Optionen.Autoloesch)
        return;
    const std::int32_t limit = ctx.Tagesdatum() - 15;
    // A name whose date part does not read is kept: no part of the system makes such names,
    // so it is the user's file.
    auto isOld = [&](const std::string& digits) {
        if (digits.size() != 6 || digits == "000000")
            return false;
        const std::int32_t date = ParseDateText(ctx, digits);
        return date > 0 && date <= limit;
    };
    for (const fs::path& file : listDayFiles(ctx)) {
        const std::string name = file.filename().string();
        if (name.size() >= 9 && isOld(name.substr(3, 6))) {
            std::error_code ec;
            fs::remove(file, ec);
        }
    }
    if (ctx.Optionen.AutoLoeschMe)
        eraseStatisticsSections(
            ctx, [&](const std::string& s) { return s.size() >= 8 && s[0] == 'v' && isOld(s.substr(2, 6)); });
    ctx.Aeltester = ctx.Tagesdatum() - 15;
}

void DeletePlanDayFiles(SubstContext& ctx, std::size_t planIndex)
{
    const char digit = EncodePlanDigit(static_cast<int>(planIndex));
    if (digit == '*')
        return;
    for (const fs::path& file : listDayFiles(ctx)) {
        const std::string name = file.filename().string();
        if (name.size() > 3 && name[1] == 'v' && name[2] == digit) {
            std::error_code ec;
            fs::remove(file, ec);
        }
    }
    eraseStatisticsSections(ctx, [&](const std::string& s) { return s.size() >= 2 && s[0] == 'v' && s[1] == digit; });
}

namespace {

template <class Visit> void forEachHolidayDayWithFile(SubstContext& ctx, Visit visit)
{
    const TSchuljahr& year = ctx.Schuljahr;
    for (std::size_t i = 1; i <= 31; ++i) {
        const std::int32_t from = year.Fvon[i], to = year.Fbis[i];
        if (from <= 0 || to < from || to - from + 1 > 90)
            continue;
        for (std::int32_t d = from; d <= to; ++d) {
            const std::string name = "y" + BuildDayFileName(ctx, GetPlanIndexForDate(ctx, d), d);
            std::error_code ec;
            if (fs::exists(dataFile(ctx, name), ec))
                visit(d);
        }
    }
}

} // namespace

void ClearHolidayDayPlans(SubstContext& ctx)
{
    forEachHolidayDayWithFile(ctx, [&](std::int32_t date) {
        DayHandle day = GetDayPlan(ctx, date);
        if (!day)
            return;
        ClearDayPlan(ctx, *day);
        day.release(true);
    });
}

bool ListHolidayDaysWithData(SubstContext& ctx, std::string& text)
{
    bool any = false;
    forEachHolidayDayWithFile(ctx, [&](std::int32_t date) {
        DayHandle day = GetDayPlan(ctx, date);
        if (day && day->MehrarbeitZahl > 0) {
            text += FormatShortDayDate(date) + "\r\n";
            any = true;
        }
    });
    return any;
}

} // namespace korva
