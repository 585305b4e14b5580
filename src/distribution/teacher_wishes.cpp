/*
 * Keeps the shared list of teacher wishes and compares it with the lessons of the plan. Text lines
 * are split into fields, checked against the plan and parsed into entries, which hold teachers,
 * classes and subjects as short names and are resolved when a wish or unit is rated.
 * RateCouplingWishes gathers the values over a whole coupling; the conflict texts, the
 * confirmation and the base data hooks build on it. Entry 0 must exist before wishes are added,
 * which ClearWishList sees to. An index is good only until an entry is deleted or the list is
 * loaded again.
 */
#include "distribution/teacher_wishes.h"

#include "basedata/replace_units.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "distribution/distribution_services.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace korva {

namespace {

// A wish file is a short text; anything far larger is not one.
constexpr std::uintmax_t kMaxWishFileBytes = 16u * 1024u * 1024u;

// Field 0 is an empty filler, so "#K,2" gives "", "#K" and "2". Quotes are dropped and do not
// protect a comma between them. An empty line still yields one empty field 1.
std::vector<std::string> wishFields(std::string_view line)
{
    std::vector<std::string> fields(1); // fields are numbered from 1
    std::string current;
    for (char c : line) {
        if (c == ',') {
            fields.push_back(current);
            current.clear();
        } else if (c != '"') {
            current += c;
        }
    }
    fields.push_back(current);
    return fields;
}

// A missing field reads as empty, so the parsers need no length test for short lines.
std::string field(const std::vector<std::string>& f, std::size_t n) { return n < f.size() ? f[n] : std::string(); }

// Only the first two characters count, and they must be upper case; 0 means an unknown code.
int wishKindOfCode(std::string_view code)
{
    const std::string_view two = code.substr(0, std::min<std::size_t>(2, code.size()));
    if (two == "#K")
        return 1;
    if (two == "#J")
        return 2;
    if (two == "#L")
        return 3;
    return 0;
}

// 0 stands for no entity; an empty name gets it without a search.
std::size_t lookup(const tdaten2& plan, TKLRArt kind, std::string_view name)
{
    return name.empty() ? 0 : FindEntityByShortName(plan, kind, name);
}

// Gives an empty text for an unknown number and for kinds other than these three.
std::string wishesShortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    if (kind == EntityKind::Teachers)
        if (const TLehrer* t = plan.teacher(n))
            return std::string(t->Kuerzel.view());
    if (kind == EntityKind::Classes)
        if (const tkla2* k = plan.schoolClass(n))
            return std::string(k->Kuerzel.view());
    if (kind == EntityKind::Subjects)
        if (const TFach* s = plan.subject(n))
            return std::string(s->Kuerzel.view());
    return {};
}

// Whether some unit has the teacher, class and subject (0 any).
bool hasUnit(const tdaten2& plan, std::size_t teacher, std::size_t klasse, std::size_t subject)
{
    return FindNextLessonUnit(plan, teacher, klasse, subject, 1) != 0;
}

// Three things must come together: the running flag, at least one wish in the list and at least
// one place bit in the settings.
bool isTeacherAssignmentCheckActive()
{
    return distributionServices().WunschpruefungAktiv && WunschZahl() > 0 && programState().Settings.LWuenschePruefen0 != 0;
}

// The cast is needed because the rating puts the replacement into the unit for a moment and then
// restores the old teacher. The plan passed in must therefore not be an object defined as const.
std::string hookDescribe(const tdaten2& plan, std::size_t unit, std::size_t oldTeacher, std::size_t newTeacher)
{
    return DescribeWishConflicts(const_cast<tdaten2&>(plan), unit, oldTeacher, newTeacher);
}

// The caller gets just the lowest value over the coupling; the highest value and the wish index
// are dropped here.
int hookEvaluate(const tdaten2& plan, std::size_t unit, std::size_t oldTeacher, std::size_t newTeacher)
{
    int newMax = 0;
    std::size_t index = 0;
    return EvaluateUnitWishes(const_cast<tdaten2&>(plan), unit, oldTeacher, newTeacher, newMax, index);
}

} // namespace

// The empty list is tested first, since size() - 1 would wrap round to a huge unsigned number.
std::size_t WunschZahl() { return distributionServices().Wunschliste.empty() ? 0 : distributionServices().Wunschliste.size() - 1; }

// Leaves one blank entry, so that the first wish gets index 1.
void ClearWishList() { distributionServices().Wunschliste.assign(1, TWunsch{}); }

// The result says whether the file was read, not whether its lines are valid.
bool LoadTeacherWishFile(const tdaten2& plan, const std::filesystem::path& fileName, bool showMessages,
                         bool reportInvalid)
{
    if (fileName.empty()) {
        if (showMessages)
            ShowPlainMessage("Es wurde noch keine Wunschlistendatei in den Einstellungen festgelegt.");
        return false;
    }
    std::error_code ec;
    const std::optional<std::string> text =
        std::filesystem::is_regular_file(fileName, ec) ? platform::readWholeFile(fileName, kMaxWishFileBytes)
                                                       : std::nullopt;
    if (!text) {
        if (showMessages)
            ShowPlainMessage("Die Datei " + fileName.string() + " wurde nicht gefunden!");
        return false;
    }
    // The old list is cleared only once the text is in memory, so a missing or unreadable file
    // leaves it as it was.
    ClearWishList();
    // AppendWishLine drops lines with an unknown code. Lines with a known code but a wrong name,
    // year or value do enter the list, and they are what the report below is about.
    for (const std::string_view line : platform::splitLines(*text, platform::LineEnds::Lf))
        if (!line.empty())
            AppendWishLine(plan, line);
    if (reportInvalid) {
        std::string report;
        for (std::size_t i = 1; i <= WunschZahl(); ++i)
            if (const std::uint16_t bits = CheckWishLine(plan, distributionServices().Wunschliste[i].Zeile); bits != 0)
                report += "\r\n" + distributionServices().Wunschliste[i].Zeile + DescribeWishLineErrors(distributionServices().Wunschliste[i].Zeile, bits, false);
        if (!report.empty())
            ShowPlainMessage("Folgende Wunscheintr\xE4ge sind nicht korrekt:\r\n\r\n" + report);
    }
    return true;
}

// False also comes back when the list already has wishes, so it is no sign of an error by itself.
bool LoadTeacherWishFileIfNeeded(const tdaten2& plan)
{
    std::error_code ec;
    if (programState().Settings.LWuenscheLaden0 == 0 || WunschZahl() != 0 || programState().Settings.Wunschdatei.empty() ||
        !std::filesystem::is_regular_file(programState().Settings.Wunschdatei, ec))
        return false;
    return LoadTeacherWishFile(plan, programState().Settings.Wunschdatei, false, false);
}

void AppendWishLine(const tdaten2& plan, std::string_view line)
{
    // The entry is made first because ParseWishLineInto accepts only an index that is already in
    // the list; a refused line takes it out again.
    distributionServices().Wunschliste.emplace_back();
    if (!ParseWishLineInto(plan, line, WunschZahl()))
        distributionServices().Wunschliste.pop_back();
}

// Only the code and the index decide about success. Wrong names and values are stored all the
// same, and it takes CheckWishLine to find them.
bool ParseWishLineInto(const tdaten2& plan, std::string_view line, std::size_t i)
{
    if (i < 1 || i > WunschZahl())
        return false;
    TWunsch& w = distributionServices().Wunschliste[i];
    // The reset comes before the code is tested, so a line with an unknown code leaves entry i
    // blank.
    w = TWunsch{};
    const auto f = wishFields(line);
    const int kind = wishKindOfCode(field(f, 1));
    if (kind == 0)
        return false;
    w.Zeile = std::string(line);
    w.Lehrer = field(f, 3);
    w.Fach = field(f, 4);
    w.Wert = ParseInteger(field(f, 2), 0);
    w.Art = static_cast<std::uint8_t>(kind);
    if (kind == 1) {
        w.Klasse = field(f, 5);
    } else if (kind == 2) {
        w.Jahrgang = ParseInteger(field(f, 5), -1);
        w.SchultypName = field(f, 6);
        if (!w.SchultypName.empty())
            w.Schultyp = static_cast<std::uint8_t>(FindSchoolTypeByName(plan, w.SchultypName.view()));
    } else {
        // A leadership line has no subject, and its fourth field is a class or a year. With
        // "#L,3,ABC,10" and no class called 10, Klasse keeps "10" and Jahrgang becomes 10; if
        // there is such a class, Jahrgang stays -1.
        w.Fach = "";
        w.Jahrgang = -1;
        w.Klasse = field(f, 4);
        if (lookup(plan, EntityKind::Classes, w.Klasse.view()) == 0)
            w.Jahrgang = ParseInteger(field(f, 4), -1);
    }
    return true;
}

// Works on the text alone and changes nothing, so a line can be tested before it enters the list.
// The bits add up: "#K,5,ABC,*,5a" with a known teacher ABC but no class 5a gives 0x20 | 8 = 0x28.
std::uint16_t CheckWishLine(const tdaten2& plan, std::string_view line)
{
    const auto f = wishFields(line);
    const int kind = wishKindOfCode(field(f, 1));
    std::uint16_t bits = 0;
    // The sign only separates a wish from a ban, so the strength 1..3 is tested without it.
    const int value = std::abs(ParseInteger(field(f, 2), 0));
    if (value < 1 || value > 3)
        bits |= 0x20;
    if (lookup(plan, EntityKind::Teachers, field(f, 3)) == 0)
        bits |= 2;
    // Field 4 of a leadership line holds a class or a year, so the subject test leaves it out.
    if (kind != 3 && field(f, 4) != "*" && lookup(plan, EntityKind::Subjects, field(f, 4)) == 0)
        bits |= 4;
    if (kind == 1 && lookup(plan, EntityKind::Classes, field(f, 5)) == 0)
        bits |= 8;
    if (kind == 2 && ParseInteger(field(f, 5), -1) < 0)
        bits |= 0x10;
    if (kind == 0)
        bits |= 1;
    return bits;
}

std::string DescribeWishLineErrors(std::string_view line, std::uint16_t bits, bool longForm)
{
    if (bits == 0)
        return {};
    // The three arrays share one index: a new bit needs an entry in each of them and a longer loop
    // below. In the short form 0x12 gives " (ungültig: Lehr. Jgst. )".
    static constexpr std::uint16_t order[] = {1, 2, 4, 8, 0x10, 0x20};
    static constexpr const char* longTexts[] = {"Falscher Code",          "Falsches Lehrerk\xFCrzel",
                                                "Falsches Fachk\xFCrzel", "Falsches Klassenk\xFCrzel",
                                                "Falsche Jahrgangsstufe", "Falscher Wunschwert"};
    static constexpr const char* shortTexts[] = {"Typ ", "Lehr. ", "Fach ", "Klas. ", "Jgst. ", "Gew. "};
    std::string text = longForm ? "Fehlerhafte Wunscheingabe " + std::string(line) + "\r\n\r\n" : " (ung\xFCltig: ";
    for (std::size_t k = 0; k < 6; ++k)
        if (bits & order[k])
            text += longForm ? std::string("\r\n") + longTexts[k] : std::string(shortTexts[k]);
    if (!longForm)
        text += ")";
    return text;
}

// Builds the line from the parsed fields and not from Zeile, so quotes that stood in the file are
// gone. For a leadership the class goes before the year; with neither the result is empty.
std::string FormatWishLine(const tdaten2& plan, std::size_t i)
{
    (void)plan;
    if (i < 1 || i > WunschZahl())
        return {};
    const TWunsch& w = distributionServices().Wunschliste[i];
    const std::string value = std::to_string(w.Wert);
    switch (w.Art) {
    case 1:
        return "#K," + value + "," + std::string(w.Lehrer.view()) + "," + std::string(w.Fach.view()) + "," +
               std::string(w.Klasse.view());
    case 2:
        return "#J," + value + "," + std::string(w.Lehrer.view()) + "," + std::string(w.Fach.view()) + "," +
               std::to_string(w.Jahrgang) + "," + (w.Schultyp != 0 ? std::string(w.SchultypName.view()) : "-");
    case 3:
        if (!w.Klasse.empty())
            return "#L," + value + "," + std::string(w.Lehrer.view()) + "," + std::string(w.Klasse.view());
        if (w.Jahrgang > 0)
            return "#L," + value + "," + std::string(w.Lehrer.view()) + "," + std::to_string(w.Jahrgang);
        return {};
    default:
        return {};
    }
}

// Unusable input is dropped without notice, so a caller who needs to know compares WunschZahl()
// before and after. A value out of range is cut, 5 to 3, while 0 is no wish at all. Equal wishes
// are not looked for and can be entered twice.
void AddWish(const tdaten2& plan, int kind, int value, std::size_t teacher, std::size_t subject, std::size_t klasse,
             int year, std::size_t schoolType)
{
    value = std::clamp(value, -3, 3);
    if (value == 0 || kind < 1 || kind > 3 || teacher < 1 || (kind == 1 && klasse < 1) ||
        (kind == 2 && (year < 0 || year > 13)) || !plan.teacher(teacher))
        return;
    TWunsch w;
    w.Art = static_cast<std::uint8_t>(kind);
    w.Wert = value;
    w.Lehrer = wishesShortName(plan, EntityKind::Teachers, teacher);
    w.Fach = subject == 0 ? std::string("*") : wishesShortName(plan, EntityKind::Subjects, subject);
    if (kind == 1) {
        w.Klasse = wishesShortName(plan, EntityKind::Classes, klasse);
    } else if (kind == 2) {
        w.Jahrgang = year;
        w.Schultyp = static_cast<std::uint8_t>(schoolType);
        if (const TSchultyp* t = plan.schoolType(schoolType))
            w.SchultypName = t->Name;
    } else if (klasse > 0) {
        w.Klasse = wishesShortName(plan, EntityKind::Classes, klasse);
    } else if (year > 0) {
        w.Jahrgang = year;
    }
    distributionServices().Wunschliste.push_back(w);
    // The line text comes after the push because FormatWishLine reads the entry through its index
    // in the list.
    distributionServices().Wunschliste.back().Zeile = FormatWishLine(plan, WunschZahl());
}

// Later wishes move down by one, so several deletions by index have to run from the highest to the
// lowest. The dummy at 0 cannot be removed.
void DeleteWish(std::size_t i)
{
    if (i >= 1 && i <= WunschZahl())
        distributionServices().Wunschliste.erase(distributionServices().Wunschliste.begin() + static_cast<std::ptrdiff_t>(i));
}

// Compares the stored text exactly; of several equal lines the first is found, and -1 means none.
int FindWishByLine(std::string_view text)
{
    for (std::size_t i = 1; i <= WunschZahl(); ++i)
        if (distributionServices().Wunschliste[i].Zeile == text)
            return static_cast<int>(i);
    return -1;
}

// A wish of 2 gives 2 when met; when not met it gives 0, or -2 if strict. A ban of -3 gives -3
// when the plan breaks it and 3 when it is respected, strict or not.
int EvaluateWish(const tdaten2& plan, std::size_t i, bool strict)
{
    if (i < 1 || i > WunschZahl())
        return 0;
    const TWunsch& w = distributionServices().Wunschliste[i];
    const std::size_t teacher = lookup(plan, EntityKind::Teachers, w.Lehrer.view());
    const std::size_t klasse = lookup(plan, EntityKind::Classes, w.Klasse.view());
    // "*" becomes 0, which hasUnit takes as any subject.
    const std::size_t subject = w.Fach.view() == "*" ? 0 : lookup(plan, EntityKind::Subjects, w.Fach.view());
    bool fulfilled = false;
    if (w.Art == 1) {
        fulfilled = hasUnit(plan, teacher, klasse, subject);
    } else if (w.Art == 2) {
        if (w.Jahrgang < 0)
            return 0;
        // One class of the year with a matching lesson is enough, and the search stops there.
        // School type 0 in the wish accepts a class of any type.
        for (std::size_t k = 1; k <= plan.KlassenZahl && !fulfilled; ++k)
            if (const tkla2* c = plan.schoolClass(k); c && c->Jahrgangsstufe == w.Jahrgang &&
                                                        (w.Schultyp == 0 || c->Schultyp == w.Schultyp))
                fulfilled = hasUnit(plan, teacher, k, subject);
    } else if (w.Art == 3) {
        // A class that is found settles the matter; the year counts only when the name leads to no
        // class. The test for teacher != 0 keeps an unknown teacher from matching a class whose
        // Klassenleiter is 0.
        if (const tkla2* c = plan.schoolClass(klasse)) {
            fulfilled = teacher != 0 && c->Klassenleiter == teacher;
        } else if (w.Jahrgang > 0) {
            for (std::size_t k = 1; k <= plan.KlassenZahl && !fulfilled; ++k)
                if (const tkla2* c2 = plan.schoolClass(k); c2 && c2->Jahrgangsstufe == w.Jahrgang)
                    fulfilled = teacher != 0 && c2->Klassenleiter == teacher;
        }
    } else {
        return 0;
    }
    if (fulfilled)
        return w.Wert;
    return w.Wert <= 0 || strict ? -w.Wert : 0;
}

// For an invalid index or line, outcome keeps the value it came with, so the caller should set it
// beforehand. The line is checked first because an unknown teacher would turn into 0, which
// hasUnit takes as any teacher.
std::uint32_t GetWishStatusColour(const tdaten2& plan, std::size_t i, bool strict, int& outcome)
{
    if (i < 1 || i > WunschZahl() || CheckWishLine(plan, distributionServices().Wunschliste[i].Zeile) != 0)
        return 0xF0CAA6; // sky blue
    outcome = EvaluateWish(plan, i, strict);
    if (outcome > 0)
        return 0x00FF00;
    // A broken ban arrives here as a negative value, and so does an unmet wish if strict. With
    // blue in the high byte, strengths 1 and 2 show magenta and strength 3 shows red.
    if (outcome == -1 || outcome == -2)
        return 0xFF00FF;
    if (outcome <= -3)
        return 0x0000FF;
    return kWishWindowColour;
}

// The first matching entry wins, whether it names the class or its year, so the order of the list
// matters: a class wish of 2 before a year ban of -1 gives 2. Without a match the result is 0 and
// index keeps its old value, so callers preset it.
int FindWishForTeacherSubjectClass(const tdaten2& plan, std::string_view className, std::string_view teacherName,
                                   std::size_t& index, std::string_view subjectName)
{
    const int year = GetClassYearByShortName(plan, className);
    for (std::size_t i = 1; i <= WunschZahl(); ++i) {
        const TWunsch& w = distributionServices().Wunschliste[i];
        if ((w.Art != 1 && w.Art != 2) || w.Lehrer.view() != teacherName ||
            (w.Fach.view() != "*" && w.Fach.view() != subjectName))
            continue;
        if ((w.Art == 1 && w.Klasse.view() == className) || (w.Art == 2 && w.Jahrgang == year)) {
            index = i;
            return w.Wert;
        }
    }
    return 0;
}

int FindWishForUnit(const tdaten2& plan, std::size_t unit, std::size_t& index)
{
    // The dereferences below rely on this test, so it has to stay in front of them.
    if (!IsUnitComplete(plan, unit))
        return 0;
    const TEinheit& e = *plan.unit(unit);
    return FindWishForTeacherSubjectClass(plan, plan.schoolClass(e.Klasse)->Kuerzel.view(),
                                          plan.teacher(e.Lehrer)->Kuerzel.view(), index,
                                          plan.subject(e.Fach)->Kuerzel.view());
}

// A unit without a wish has the value 0. Comparison 0 with value 0 therefore picks the units that
// no wish touches, and comparison 1 with value 0 picks the banned ones.
bool MeetsWishMeasure(const WishMeasure& measure, int wish)
{
    if (!measure.use)
        return true;
    switch (measure.comparison) {
    case 1: return wish < measure.value;
    case 2: return wish > measure.value;
    default: return wish == measure.value;
    }
}

// The search includes from itself, so the next hit is found by passing the last one plus 1; 0
// starts at unit 1. The result is 0 when no further unit fits.
std::size_t FindUnitForWish(const tdaten2& plan, std::size_t i, std::size_t from)
{
    if (i < 1 || i > WunschZahl())
        return 0;
    const TWunsch& w = distributionServices().Wunschliste[i];
    if (w.Art != 1 && w.Art != 2)
        return 0;
    for (std::size_t u = std::max<std::size_t>(from, 1); u <= plan.EinheitenZahl; ++u) {
        if (!IsUnitComplete(plan, u))
            continue;
        const TEinheit& e = *plan.unit(u);
        const tkla2& k = *plan.schoolClass(e.Klasse);
        const bool classMatches = w.Art == 1 ? k.Kuerzel.view() == w.Klasse.view() : k.Jahrgangsstufe == w.Jahrgang;
        if (classMatches && plan.subject(e.Fach)->Kuerzel.view() == w.Fach.view() &&
            plan.teacher(e.Lehrer)->Kuerzel.view() == w.Lehrer.view())
            return u;
    }
    return 0;
}

// The extremes start at 0, so a maximum is never negative and a minimum never positive. Units with
// 2 and -1 give 2 and -1, while units with 1 and 3 give 3 and 0.
CouplingWishRating RateCouplingWishes(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement)
{
    CouplingWishRating r;
    if (!plan.unit(unit))
        return r;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& e = *plan.unit(u);
        if (teacher != 0 && e.Lehrer != teacher)
            return;
        if (teacher != 0) {
            const int v = FindWishForUnit(plan, u, r.curIndex);
            r.curMax = std::max(r.curMax, v);
            r.curMin = std::min(r.curMin, v);
        }
        if (replacement != 0) {
            // FindWishForUnit takes the teacher from the unit, so the replacement is written in
            // for that one call and the old number put back straight after. Leaving between the
            // two steps would leave the plan changed. With teacher 0 nothing is swapped, and the
            // unit is rated with the teacher it has.
            const std::uint16_t before = e.Lehrer;
            if (teacher != 0)
                e.Lehrer = static_cast<std::uint16_t>(replacement);
            const int v = FindWishForUnit(plan, u, r.newIndex);
            e.Lehrer = before;
            r.newMax = std::max(r.newMax, v);
            r.newMin = std::min(r.newMin, v);
        }
    });
    return r;
}

int EvaluateUnitWishes(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement, int& newMax,
                       std::size_t& newIndex)
{
    newMax = 0;
    if (unit == 0 || replacement == 0)
        return 0;
    const CouplingWishRating r = RateCouplingWishes(plan, unit, teacher, replacement);
    newMax = r.newMax;
    // newMax is set afresh on each call, but newIndex changes only when a wish was found.
    if (r.newIndex != 0)
        newIndex = r.newIndex;
    // Returning the minimum lets a ban in one unit of the coupling outweigh a wish in another;
    // that wish still shows in newMax.
    return r.newMin;
}

// Covers both sides of a change: bans that the replacement would break and wishes that the current
// teacher would lose. An empty text means there is nothing to report, which ConfirmWishConflicts
// relies on.
std::string DescribeWishConflicts(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement)
{
    if (unit == 0 || !plan.unit(unit))
        return {};
    const CouplingWishRating r = RateCouplingWishes(plan, unit, teacher, replacement);
    const std::string label = GetUnitClassSubjectLabel(plan, unit);
    std::vector<std::string> parts;
    auto surname = [&](std::size_t t) {
        const TLehrer* l = plan.teacher(t);
        return l ? std::string(l->Name.empty() ? l->Kuerzel.view() : l->Name.view()) : std::string();
    };
    if (replacement != 0) {
        if (r.newMin == -1 || r.newMin == -2)
            parts.push_back(label + " widerspricht einem Negativwunsch der Stufe " + std::to_string(r.newMin) +
                            " von " + surname(replacement));
        else if (r.newMin <= -3)
            parts.push_back(label + " !! Verbot der Stufe 3 f\xFCr " + surname(replacement) + " !!");
        // The product is negative only when the coupling holds both a wish and a ban, for example
        // 2 * -1. The literal below is split after \xFC because the following c would otherwise be
        // read as one more hex digit.
        if (r.newMin * r.newMax < 0)
            parts.push_back("Widerspr\xFC" "chliche W\xFCnsche innerhalb der Kopplung " + label + " bei " +
                            surname(replacement));
    }
    // For a placeholder teacher no lost wishes are reported.
    if (teacher != 0 && !IsPlaceholderTeacherUnit(plan, unit)) {
        if (r.curMax == 1 || r.curMax == 2)
            parts.push_back(label + " ist ein " + GetWishKindLabel(r.curIndex) + "Wunsch der Stufe " +
                            std::to_string(r.curMax) + " von " + surname(teacher));
        else if (r.curMax >= 3)
            parts.push_back(label + " ist ein sehr wichtiger " + GetWishKindLabel(r.curIndex) + "Wunsch der Stufe " +
                            std::to_string(r.curMax) + " von " + surname(teacher));
        if (r.curMin * r.curMax < 0)
            parts.push_back("Widerspr\xFC" "chliche W\xFCnsche innerhalb der Kopplung " + label + " bei " +
                            surname(teacher));
    }
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : "\r\n") + p;
    return text;
}

// The user is asked only when there is a conflict text. A change without a replacement goes
// through unasked, even if the current teacher loses a wish.
bool ConfirmWishConflicts(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement)
{
    if (unit == 0 || replacement == 0)
        return true;
    const std::string text = DescribeWishConflicts(plan, unit, teacher, replacement);
    return text.empty() || ConfirmYesNo(text + "\r\nDennoch ausf\xFChren?");
}

bool IsPlaceholderTeacherUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const TLehrer* t = e ? plan.teacher(e->Lehrer) : nullptr;
    // The test for an empty name has to come before front(), which is undefined on an empty view.
    return t && !t->Kuerzel.empty() && t->Kuerzel.view().front() == '?';
}

std::string GetUnitClassSubjectLabel(const tdaten2& plan, std::size_t unit)
{
    if (unit == 0 || !plan.unit(unit))
        return {};
    return GetUnitClassPrintName(plan, unit) + " " + GetUnitSubjectPrintName(plan, unit);
}

// The labels end in a hyphen because they are put before "Wunsch", as in "Klassen-Wunsch"; an
// invalid index leaves plain "Wunsch".
std::string GetWishKindLabel(std::size_t i)
{
    if (i < 1 || i > WunschZahl())
        return {};
    switch (distributionServices().Wunschliste[i].Art) {
    case 1: return "Klassen-";
    case 2: return "Jgst-";
    case 3: return "K.leiter-";
    default: return {};
    }
}

int GetClassYearByShortName(const tdaten2& plan, std::string_view name)
{
    const tkla2* k = plan.schoolClass(lookup(plan, EntityKind::Classes, name));
    return k ? k->Jahrgangsstufe : 0;
}

// The last line gets its line end too, and an empty list writes an empty text.
bool WriteLinesToTextFile(const std::filesystem::path& fileName, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return platform::writeFileAtomically(fileName, text).ok;
}

// Only the given bit changes: a setting of 5 with bit 4 switched off becomes 1. The running flag
// takes the value of on itself, not of the bits that remain.
void SetWishCheckEnabled(std::uint16_t bit, bool on)
{
    if (on)
        programState().Settings.LWuenschePruefen0 = static_cast<std::uint16_t>(programState().Settings.LWuenschePruefen0 | bit);
    else
        programState().Settings.LWuenschePruefen0 = static_cast<std::uint16_t>(programState().Settings.LWuenschePruefen0 & ~bit);
    distributionServices().WunschpruefungAktiv = on;
}

// The hooks hold no state and read the shared list when they are called, so they may be installed
// before any wishes are loaded.
void InstallTeacherWishChecks()
{
    basedataServices().TeacherWishes.isActive = &isTeacherAssignmentCheckActive;
    basedataServices().TeacherWishes.describeConflicts = &hookDescribe;
    basedataServices().TeacherWishes.evaluate = &hookEvaluate;
}

} // namespace korva
