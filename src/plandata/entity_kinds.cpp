/*
 * Turns a kind code and an entry number into a count, a name or a list text, and a typed name back
 * into an entry number. Entries count from 1, and the searches that return a number give 0 for no
 * match. Counting and describing look at the kind's last decimal digit first, while the name
 * searches switch on the whole code in `lookupCount` and `lookupName`, so a new kind must suit
 * both ways. `DescribeSelectionSet` takes its range from `CountEntitiesOfKind` and its words from
 * `describeMember`; these two must number the members alike.
 */
#include "plandata/entity_kinds.h"

#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

namespace {

constexpr std::size_t kLookupNameLength = 31;
constexpr std::size_t kPrefixNameLength = 10;

std::string cut(std::string_view text, std::size_t length)
{
    return std::string(text.substr(0, std::min(text.size(), length)));
}

// The searches treat kind 6 as slots, although `CountEntitiesOfKind` counts lesson units for it.
bool isSlotKind(TKLRArt kind)
{
    return kind == EntityKind::UnitsOrSlots || kind == EntityKind::Slots;
}

// Index 0 is a valid special hour here, so only the upper end is checked. Callers that pass n - 1
// must make sure that n is at least 1.
const TSonderstunde* specialHour(const tdaten2& plan, std::size_t n)
{
    return n <= kMaxSonderstunden ? &plan.Sonderstunden[n] : nullptr;
}

// `base` is the bare table code 1 to 4. Another code or a missing entry gives an empty name.
std::string baseShortName(const tdaten2& plan, int base, std::size_t n)
{
    switch (base) {
    case 1: if (const auto* k = plan.schoolClass(n)) return k->Kuerzel; break;
    case 2: if (const auto* t = plan.teacher(n)) return t->Kuerzel; break;
    case 3: if (const auto* r = plan.room(n)) return r->Kuerzel; break;
    case 4: if (const auto* f = plan.subject(n)) return f->Kuerzel; break;
    }
    return {};
}

std::uint16_t baseCount(const tdaten2& plan, int base)
{
    switch (base) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    case 4: return plan.FaecherZahl;
    }
    return 0;
}

std::string unitNames(const tdaten2& plan, std::size_t n)
{
    const TEinheit* e = plan.unit(n);
    if (!e)
        return {};
    // The cuts at 6, 11, 12 and 17 characters bound the text after each part. "10b", "Mue" and
    // "Ma" grow through "10b/" and "10b/Mue/" to "10b/Mue/Ma"; a class name of six characters
    // already fills the first cut and loses its slash.
    std::string text = cut(baseShortName(plan, 1, e->Klasse) + "/", 6);
    text = cut(text + baseShortName(plan, 2, e->Lehrer), 11);
    text = cut(text + "/", 12);
    return cut(text + baseShortName(plan, 4, e->Fach), 17);
}

// Reads at most 16 rooms whatever `Anzahl` says and passes over numbers without a room. Each name
// brings its own blank, so the text ends with one.
std::string subjectRoomGroupText(const tdaten2& plan, std::size_t n)
{
    std::string text;
    if (const TFachraumgruppe* g = plan.subjectRoomGroup(n))
        for (std::size_t i = 1; i <= std::min<std::size_t>(g->Anzahl, 16); ++i)
            if (const TRaum* r = plan.room(g->Raeume[i]))
                text += r->Kuerzel + " ";
    return text;
}

// The list is optional program state, not part of the plan. Without it, or beyond entry 2047, the
// name is empty.
std::string adHocName(std::size_t n)
{
    if (!programState().AdHocNameList || n < 1 || n > std::min<std::size_t>(programState().AdHocNameList->Anzahl, 2047))
        return {};
    return programState().AdHocNameList->Namen[n];
}

// The entries of the short-name lookup: how many, and the name of entry i.
std::uint16_t lookupCount(const tdaten2& plan, TKLRArt kind)
{
    // Each count must fit the table that `lookupName` reads for the same kind. Pupils, for
    // example, count `BedingungenZahl` because their names come from `plan.condition`.
    switch (kind) {
    case EntityKind::Classes:
    case EntityKind::Teachers:
    case EntityKind::Rooms:
    case EntityKind::Subjects: return baseCount(plan, kind);
    case EntityKind::PeriodLookup:
    case EntityKind::Periods: return std::min<std::uint16_t>(plan.StundenProTag, kMaxStunden);
    case EntityKind::UnitsOrSlots:
    case EntityKind::Slots: return plan.SlotZahl;
    case EntityKind::SpecialHours: return std::min<std::uint16_t>(plan.SonderstundenMax, kMaxSonderstunden);
    case EntityKind::Days: return std::min<std::uint16_t>(plan.TageZahl, kMaxTage);
    case EntityKind::Couplings: return plan.KopplungenZahl;
    case EntityKind::SupervisionPlaces: return plan.AufsichtsorteZahl;
    case EntityKind::SupervisionTimes: return plan.AufsichtszeitenZahl;
    case EntityKind::TimeWishTables: return std::min<std::uint16_t>(plan.ZeitwunschtabellenZahl, kMaxZeitwunschtabellen);
    case EntityKind::Pupils: return plan.BedingungenZahl;
    case EntityKind::SchoolTypes: return plan.SchultypenZahl;
    case EntityKind::AdHocNames: return programState().AdHocNameList ? programState().AdHocNameList->Anzahl : 0;
    }
    return 0;
}

// The slot kinds have no branch here; both searches build slot labels themselves through
// `isSlotKind`.
std::string lookupName(const tdaten2& plan, TKLRArt kind, std::size_t i)
{
    switch (kind) {
    case EntityKind::Classes:
    case EntityKind::Teachers:
    case EntityKind::Rooms:
    case EntityKind::Subjects: return baseShortName(plan, kind, i);
    case EntityKind::PeriodLookup:
    case EntityKind::Periods: return i <= kMaxStunden ? std::string(plan.Stunden[i].Kuerzel) : std::string();
    case EntityKind::SpecialHours: if (const auto* s = specialHour(plan, i)) return s->Kuerzel; break;
    case EntityKind::Days: return i <= kMaxTage ? std::string(plan.Tage[i].Kuerzel) : std::string();
    case EntityKind::Couplings: if (const auto* k = plan.coupling(i)) return k->Name; break;
    case EntityKind::SupervisionPlaces: if (const auto* o = plan.supervisionPlace(i)) return o->Name; break;
    case EntityKind::SupervisionTimes: if (const auto* z = plan.supervisionTime(i)) return z->Name; break;
    case EntityKind::TimeWishTables: return i <= kMaxZeitwunschtabellen ? std::string(plan.Zeitwunschtabellen[i].Name) : std::string();
    case EntityKind::Pupils: if (const auto* b = plan.condition(i)) return b->Name; break;
    case EntityKind::SchoolTypes: if (const auto* s = plan.schoolType(i)) return s->Name; break;
    case EntityKind::AdHocNames: return adHocName(i);
    }
    return {};
}

// Each text carries its own separator, since `DescribeSelectionSet` simply strings the members
// together.
std::string describeMember(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    // The last digit decides before the full code does: 241 % 10 is 1, so kind 241 is described by
    // class names, in step with the count of classes it gets in `CountEntitiesOfKind`. Kinds such
    // as 16 (digit 6) or 110 (digit 0) go on to the switch.
    if (const int base = kind % 10; base >= 1 && base <= 4)
        return baseShortName(plan, base, n) + "  ";
    switch (kind) {
    case EntityKind::SpecialHours: if (const auto* s = specialHour(plan, n - 1)) return s->Kuerzel + "  "; break;
    case EntityKind::UnitsByNames: return unitNames(plan, n) + "  ";
    // Clamping n keeps the index inside the table, so a number beyond the last day shows the last
    // entry.
    case EntityKind::Days: return plan.Tage[std::min(n, kMaxTage)].Kuerzel + "  ";
    case EntityKind::Periods: return plan.Stunden[std::min(n, kMaxStunden)].Kuerzel + "  ";
    case EntityKind::Slots: return FormatSlotShortLabel(plan, n) + "  ";
    case EntityKind::SlotsChronological:
        // Here n is a position in time order, and `SlotChronologisch` translates it into the slot
        // number that the label needs. A position beyond the table is formatted as slot 0.
        return FormatSlotShortLabel(plan, n <= kMaxSlots ? plan.SlotChronologisch[n] : 0) + "  ";
    case EntityKind::Numbers: return std::to_string(n - 1) + " ";
    case EntityKind::Couplings: if (const auto* k = plan.coupling(n)) return k->Name + " "; break;
    case EntityKind::SupervisionTimes: if (const auto* z = plan.supervisionTime(n)) return z->Name + "  "; break;
    case EntityKind::SubjectRoomGroups: return std::string("(").append(subjectRoomGroupText(plan, n)).append(")  ");
    case EntityKind::AdHocNames: return adHocName(n) + "  ";
    case EntityKind::UnitTexts: return FormatUnitText(plan, static_cast<int>(n)) + "/";
    }
    return {};
}

// Strips blanks only, not tabs. For "  ab " the first kept position is 2 and the last 3, so 3 - 2
// + 1 = 2 characters remain; a text of blanks alone becomes empty.
std::string trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A whole decimal number of one or two digits.
bool readGrade(std::string_view text, int& value)
{
    // `value` is written only after all characters have passed as digits, so a failed call leaves
    // the caller's number as it was. The length limit lies with the caller.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return true;
}

} // namespace

std::uint16_t CountEntitiesOfKind(const tdaten2& plan, TKLRArt kind)
{
    // Kinds that share a last digit share a count: 6 and 16 both count units, 1 and 241 both count
    // classes. Codes ending in 0 or 9 miss this switch and are told apart by the full code below.
    switch (kind % 10) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    case 4: return plan.FaecherZahl;
    case 6:
    case 7: return plan.EinheitenZahl;
    // One more than the highest number, because special hour 0 is a member too: a maximum of 12
    // gives 13 members, standing for hours 0 to 12.
    case 8: return static_cast<std::uint16_t>(std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden) + 1);
    }
    switch (kind) {
    case EntityKind::Units9:
    case EntityKind::UnitTexts: return plan.EinheitenZahl;
    case EntityKind::ClassGroups: return plan.KlassengruppenZahl;
    case EntityKind::TeacherGroups: return plan.LehrergruppenZahl;
    case EntityKind::RoomGroups: return plan.RaumgruppenZahl;
    case EntityKind::Days: return std::min<std::uint16_t>(plan.TageZahl, kMaxTage);
    case EntityKind::Periods: return std::min<std::uint16_t>(plan.StundenProTag, kMaxStunden);
    case EntityKind::Slots:
    case EntityKind::SlotsChronological: return plan.SlotZahl;
    case EntityKind::Numbers: return 255;
    case EntityKind::Couplings: return plan.KopplungenZahl;
    case EntityKind::SupervisionDuties: return plan.AufsichtenZahl;
    case EntityKind::SupervisionPlaces: return plan.AufsichtsorteZahl;
    case EntityKind::SupervisionTimes: return plan.AufsichtszeitenZahl;
    case EntityKind::DaySupervisionTimes: return static_cast<std::uint16_t>(plan.TageZahl * plan.AufsichtszeitenZahl);
    case EntityKind::SubjectRoomGroups: return plan.FachraumgruppenZahl;
    case EntityKind::FixedList20: return 20;
    case EntityKind::Pupils: return plan.SchuelerZahl;
    case EntityKind::AdHocNames: return programState().AdHocNameList ? programState().AdHocNameList->Anzahl : 0;
    }
    return 0;
}

std::string GetEntityName(const tdaten2& plan, std::size_t n, TKLRArt kind)
{
    // The count also guards the n - 1 below, since n is at least 1 from here on.
    if (n == 0 || n > CountEntitiesOfKind(plan, kind))
        return {};
    // This switch compares the full code, unlike the count above. A kind may therefore have
    // entries and still give an empty name, as 241 does.
    switch (kind) {
    case EntityKind::Classes:
    case EntityKind::Teachers:
    case EntityKind::Rooms:
    case EntityKind::Subjects: return baseShortName(plan, kind, n);
    case EntityKind::SpecialHours: if (const auto* s = specialHour(plan, n - 1)) return s->Kuerzel; break;
    case EntityKind::UnitsByNames: return unitNames(plan, n);
    case EntityKind::Numbers: return std::to_string(n - 1);
    case EntityKind::SupervisionTimes: if (const auto* z = plan.supervisionTime(n)) return z->Name; break;
    case EntityKind::Pupils: return std::to_string(n);
    case EntityKind::AdHocNames: return adHocName(n);
    }
    return {};
}

std::uint16_t FindEntityByShortName(const tdaten2& plan, TKLRArt kind, std::string_view text, std::size_t skip)
{
    // Shows a program error to the user and then reports the same 0 as an unsuccessful search.
    if (kind == EntityKind::Invalid165) {
        platform::Message message;
        message.text = "Programmfehler 165";
        platform::dialogs().message(message);
        return 0;
    }
    // With `Grossklein` off, the text and each name are both converted to upper case, so "mue"
    // finds "Mue". With it on, they must agree exactly.
    const bool fold = !programState().Grossklein;
    const std::string wanted = fold ? UpperCaseGerman(text) : std::string(text);
    auto same = [&](std::string name) { return (fold ? UpperCaseGerman(name) : name) == wanted; };
    const std::uint16_t count = lookupCount(plan, kind);
    for (std::size_t i = 1; i <= count; ++i) {
        // Leaving out one entry lets a caller ask whether another entry bears the same name: with
        // entry 3 skipped, an equal name at entry 5 is still found.
        if (i == skip)
            continue;
        if (isSlotKind(kind)) {
            // A slot is found by either of its two labels, and neither is cut to the lookup
            // length.
            if (same(FormatSlotLabel(plan, i)) || same(FormatSlotShortLabel(plan, i)))
                return static_cast<std::uint16_t>(i);
            continue;
        }
        const std::string name = cut(lookupName(plan, kind, i), kLookupNameLength);
        // Unnamed entries never match, so an empty text does not find the first entry without a
        // name.
        if (!name.empty() && same(name))
            return static_cast<std::uint16_t>(i);
    }
    return 0;
}

std::uint16_t FindEntityByNamePrefix(const tdaten2& plan, TKLRArt kind, std::string_view text)
{
    if (text.empty())
        return 0;
    // `Grossklein` matters only for kinds 1 to 4; period and slot names are compared without
    // regard to case in either setting.
    const bool fold = kind > 4 || !programState().Grossklein;
    const std::string wanted = fold ? UpperCaseGerman(text) : std::string(text);
    std::uint16_t count = 0;
    // Kinds not listed keep the count 0, so the loop does not run and the result is 0.
    switch (kind) {
    case EntityKind::Classes:
    case EntityKind::Teachers:
    case EntityKind::Rooms:
    case EntityKind::Subjects:
    case EntityKind::PeriodLookup:
    case EntityKind::UnitsOrSlots:
    case EntityKind::Periods:
    case EntityKind::Slots: count = lookupCount(plan, kind); break;
    }
    for (std::uint16_t i = 1; i <= count; ++i) {
        const std::string name = isSlotKind(kind) ? FormatSlotLabel(plan, i) : lookupName(plan, kind, i);
        // The name is cut to 10 characters, then to the length of the text, and only then
        // converted. For "ma" the entry "Mathe" becomes "Ma" and then "MA", which equals the
        // converted text.
        std::string candidate = cut(cut(name, kPrefixNameLength), wanted.size());
        if (fold)
            candidate = UpperCaseGerman(candidate);
        if (!candidate.empty() && candidate == wanted)
            return i;
    }
    return 0;
}

bool FindClassTeacherOrRoomByName(const tdaten2& plan, std::string_view text, TKLRArt& kind, std::uint16_t& index)
{
    // The order settles shared names: if a class and a room have the same short name, the class is
    // returned.
    for (TKLRArt k : {EntityKind::Classes, EntityKind::Teachers, EntityKind::Rooms}) {
        if (const std::uint16_t i = FindEntityByShortName(plan, k, text, 0)) {
            kind = k;
            index = i;
            return true;
        }
    }
    // These values look like a real hit on class 1, so only the return value tells a caller that
    // nothing was found.
    kind = EntityKind::Classes;
    index = 1;
    return false;
}

std::uint16_t FindSchoolTypeByName(const tdaten2& plan, std::string_view text)
{
    const std::string trimmed = trimBlanks(text);
    if (trimmed.empty())
        return 0;
    // Only the typed text is cut; the stored name is compared whole.
    const std::string wanted = UpperCaseGerman(cut(trimmed, 10));
    // Walks the whole table rather than stopping at `SchultypenZahl`, so positions without an
    // object may lie between used ones and are skipped.
    for (std::uint16_t i = 1; i <= kMaxSchultypen; ++i) {
        const TSchultyp* typ = plan.Schultypen[i];
        if (typ && !typ->Name.empty() && UpperCaseGerman(typ->Name) == wanted)
            return i;
    }
    return 0;
}

std::string GetEntityShortName(const tdaten2& plan, TKLRArt kind, std::size_t index, bool teacherName)
{
    // A teacher without a `Name` falls through to the short name.
    if (kind == EntityKind::Teachers && teacherName)
        if (const TLehrer* t = plan.teacher(index); t && !t->Name.empty())
            return t->Name;
    return kind >= 1 && kind <= 4 ? baseShortName(plan, kind, index) : std::string();
}

std::string DescribeSelectionSet(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set)
{
    const std::uint16_t count = CountEntitiesOfKind(plan, kind);
    std::size_t members = 0;
    std::string text;
    for (std::size_t n = 1; n <= count; ++n) {
        if (!IsSetMember(n, set))
            continue;
        ++members;
        text += describeMember(plan, kind, n);
    }
    // The test for no members comes first, so a kind with no entries, where both numbers are 0,
    // reads as none and not as all.
    if (members == 0)
        return "K e i n e";
    if (members == count)
        return "A l l e";
    return text;
}

std::uint16_t FindClassByHomeRoom(const tdaten2& plan, std::size_t room)
{
    // Without this check, room 0 would match the first class whose `Klassenraum` is 0. If several
    // classes have the room, the lowest class number wins.
    if (room == 0)
        return 0;
    for (std::uint16_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Klassenraum == room)
            return k;
    return 0;
}

bool IsCourseLevelClass(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    return k && (k->Klassenflags & ClassFlag::CourseLevel) != 0;
}

// Not the plain opposite of `IsCourseLevelClass`: a class without that flag but with year level 0
// is neither.
bool IsGradeClass(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    return k && k->Jahrgangsstufe != 0 && (k->Klassenflags & ClassFlag::CourseLevel) == 0;
}

std::uint8_t GetGradeFromClassName(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k || k->Kuerzel.empty())
        return 0;
    std::string_view name = k->Kuerzel;
    // One leading letter at most is dropped. A name that consists of it alone leaves an empty
    // text, which gives 0.
    if (name[0] == 'k' || name[0] == 'K' || name[0] == 'q' || name[0] == 'Q')
        name.remove_prefix(1);
    int grade = 0;
    int value = 0;
    // The longer reading replaces the shorter one if it is still a number. "10b" gives 1 and then
    // 10; "7a" gives 7, and "7a" as a pair fails and leaves 7 standing; "123" stops at 12.
    for (std::size_t length : {1, 2})
        if (name.size() >= length && readGrade(name.substr(0, length), value))
            grade = value;
    return static_cast<std::uint8_t>(grade);
}

std::uint16_t FindNextLessonUnit(const tdaten2& plan, std::size_t teacher, std::size_t klasse, std::size_t subject,
                                 std::size_t start)
{
    // Start 0 counts as 1. To go through all matches, a caller passes the last result plus 1, so
    // after unit 5 the next start is 6; the 0 at the end stops the walk.
    for (std::size_t u = std::max<std::size_t>(start, 1); u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (e && (teacher == 0 || e->Lehrer == teacher) && (klasse == 0 || e->Klasse == klasse)
            && (subject == 0 || e->Fach == subject))
            return static_cast<std::uint16_t>(u);
    }
    return 0;
}

bool DoesTeacherTeachClass(const tdaten2& plan, std::size_t teacher, std::size_t klasse)
{
    // Zero keeps its meaning of any here: teacher 0 asks whether the class has a unit at all. A
    // teacher number above `LehrerZahl` is answered without a search.
    return teacher <= plan.LehrerZahl && FindNextLessonUnit(plan, teacher, klasse, 0, 1) != 0;
}

bool IsClassTaughtByTeacher(const tdaten2& plan, std::size_t klasse, std::size_t teacher)
{
    return DoesTeacherTeachClass(plan, teacher, klasse);
}

} // namespace korva
