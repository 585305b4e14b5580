/*
 * Backs an index card that shows and edits one unit, or in subject mode just the time setting of
 * one subject. Edits go to a trial copy of the plan, and `accept` carries that copy over into the
 * real plan. Most setters change the shown unit first and then call a helper that passes the
 * change on to the units coupled with it, so the order of these two steps matters. `view` and
 * `couplingList` read the same copy and therefore show edits before they are accepted. Once the
 * copy is gone, setters do nothing and readers return empty results.
 */
#include "distribution/index_card_logic.h"

#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/basic_helpers.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

namespace {

std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t n) { return GetEntityShortName(plan, kind, n); }

// Clamping comes before the narrowing cast, which would otherwise wrap: 300 would turn into 44
// instead of stopping at `high`.
std::uint8_t byteOf(int value, int high) { return static_cast<std::uint8_t>(std::clamp(value, 0, high)); }


} // namespace

// The card and the coupling list start at the same number; `loadUnit` later moves only the card.
// The copy may be null, which is why the methods test it before use.
IndexCardLogic::IndexCardLogic(tdaten2& plan, std::size_t number, int mode, bool subject)
    : m_plan(plan), m_copy(MakeTrialCopy(plan)), m_number(number), m_listed(number), m_mode(mode), m_subject(subject)
{
}

IndexCardLogic::~IndexCardLogic() = default;

// Null in subject mode, without a copy, or when the number has no unit. The setters rely on this
// as their single guard, so `m_number` is never taken for a unit number while it holds a subject.
TEinheit* IndexCardLogic::unit() { return m_copy && !m_subject ? m_copy->unit(m_number) : nullptr; }
const TEinheit* IndexCardLogic::unit() const { return m_copy && !m_subject ? m_copy->unit(m_number) : nullptr; }

// An unknown unit leaves the card where it was. `m_listed` stays untouched, so the list keeps
// showing the ring the card was opened with while the user moves through it.
void IndexCardLogic::loadUnit(std::size_t u)
{
    if (m_copy && !m_subject && m_copy->unit(u))
        m_number = u;
}

// Gathers the ring of `m_listed` up to the limit, sorts it by teacher and then class, and formats
// one line per unit. The memo gets one text per teacher, taken at his first unit in ring order,
// before the sorting.
IndexCardCouplingList IndexCardLogic::couplingList() const
{
    IndexCardCouplingList list;
    if (!m_copy || m_subject || !m_copy->unit(m_listed))
        return list;
    const tdaten2& p = *m_copy;
    std::size_t total = 0;
    std::vector<std::uint16_t> teachersSeen;
    ForEachRingUnit(p, m_listed, [&](std::size_t u) {
        ++total;
        // Units beyond the limit are still counted, because the total decides below whether the
        // closing "usw" line is needed.
        if (list.units.size() >= kIndexCardListLimit)
            return;
        list.units.push_back(u);
        const std::uint16_t t = p.unit(u)->Lehrer;
        if (std::find(teachersSeen.begin(), teachersSeen.end(), t) == teachersSeen.end()) {
            teachersSeen.push_back(t);
            list.memo += (list.memo.empty() ? "" : "\r\n") + FormatUnitText(p, static_cast<int>(u));
        }
    });
    std::stable_sort(list.units.begin(), list.units.end(), [&](std::size_t a, std::size_t b) {
        const TEinheit& x = *p.unit(a);
        const TEinheit& y = *p.unit(b);
        return x.Lehrer != y.Lehrer ? x.Lehrer < y.Lehrer : x.Klasse < y.Klasse;
    });
    for (std::size_t u : list.units) {
        const TEinheit& e = *p.unit(u);
        // Cut column by column so that the short names line up in a fixed font.
        std::string line = shortName(p, EntityKind::Classes, e.Klasse) + " ";
        // The `min` lets `resize` cut but not lengthen, which would append null characters. An
        // eight-letter class name plus its space is cut from 9 characters to 6.
        line.resize(std::min<std::size_t>(line.size(), 6));
        line += shortName(p, EntityKind::Teachers, e.Lehrer);
        line.resize(std::min<std::size_t>(line.size(), 11));
        line += " ";
        line.resize(std::min<std::size_t>(line.size(), 12));
        line += shortName(p, EntityKind::Subjects, e.Fach);
        line.resize(std::min<std::size_t>(line.size(), 17));
        // Taken before the line is appended, so the size is the index this line is about to get.
        // If the shown unit fell beyond the limit, `selected` keeps its start value.
        if (u == m_number)
            list.selected = static_cast<int>(list.lines.size());
        list.lines.push_back(line);
    }
    // This extra line has no entry in `units`, so `lines` can be one longer; check the index
    // before using a chosen line to look up a unit.
    if (total > kIndexCardListLimit)
        list.lines.push_back("usw");
    return list;
}

// Fills a fresh view from the copy on each call. Subject mode sets only caption and time, and
// without a copy or unit the view keeps its start values.
IndexCardView IndexCardLogic::view() const
{
    IndexCardView v;
    if (!m_copy)
        return v;
    const tdaten2& p = *m_copy;
    if (m_subject) {
        const TFach* s = p.subject(m_number);
        // The fixed text takes 27 of the 32 characters, which leaves five for the subject's short
        // name.
        v.caption = ("Zeitvorgabe f\xFCr das Fach   " + shortName(p, EntityKind::Subjects, m_number)).substr(0, 32);
        if (s)
            v.time = ShowTimeSetting(p, {s->Zeitvorgabe, s->ZeitvorgabeWert});
        return v;
    }
    const TEinheit* e = unit();
    if (!e)
        return v;
    v.caption = std::to_string(m_number) + "     " + FormatUnitText(p, static_cast<int>(m_number));
    v.klasse = shortName(p, EntityKind::Classes, e->Klasse);
    v.teacher = shortName(p, EntityKind::Teachers, e->Lehrer);
    v.subject = shortName(p, EntityKind::Subjects, e->Fach);
    // Coupled means that the ring really has a second unit; a coupling number on a unit that
    // stands alone does not count.
    std::size_t ring = 0;
    ForEachRingUnit(p, m_number, [&](std::size_t) { ++ring; });
    v.coupled = ring > 1;
    if (v.coupled)
        v.couplingName = GetCouplingName(p, e->Kopplung);
    if (e->Flags & (UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond)) {
        // If both bits are set, the first one decides the heading. Entry 0 of `Betreut` is not
        // read, and zero entries among the rest are skipped.
        v.supervision = (e->Flags & UnitFlag::SupervisedFirst) ? "Betreuende Einheit von " : "Wird betreut durch ";
        for (std::size_t i = 1; i < e->Betreut.size(); ++i)
            if (e->Betreut[i] != 0)
                v.supervision += "\r\n" + FormatUnitText(p, e->Betreut[i]);
    }
    v.hours = e->Wochenstunden;
    v.placed = e->Verplant;
    v.teacherLoad = e->LehrerDeputat;
    v.classLoad = e->KlassenDeputat;
    v.pupils = e->Schuelerzahl;
    v.pupilSum = e->Schuelersumme;
    v.pseudo = e->Flags & UnitFlag::Pseudo;
    v.onlyBlocks = e->Setzflags & kDoubleOnlyBlocks;
    // With 4 weekly hours this needs the blocks-only bit and block size 4; block size 2 leaves it
    // false.
    v.allInOneBlock = v.onlyBlocks && e->Blockgroesse == e->Wochenstunden;
    v.blockPageShown = e->Wochenstunden > 1;
    v.minDouble = e->MinDoppelstunden;
    v.maxDouble = e->MaxDoppelstunden;
    v.maxPerDay = e->MaxProTag;
    // A stored block size of 0 is shown as 1, while the test for `sameDayAllowed` below treats 0
    // and 1 alike.
    v.blockSize = std::max<int>(1, e->Blockgroesse);
    v.protectDouble = e->Setzflags & kDoubleProtected;
    v.separatedAllowed = e->Setzflags & kDoubleSeparatedAllowed;
    v.notAcrossBreaks = e->Setzflags & kDoubleNotAcrossBreaks;
    v.sameDayAllowed = e->Wochenstunden >= 2 && e->Blockgroesse <= 1;
    v.fixedRoom = e->Raum != 0;
    if (v.fixedRoom)
        v.fixedRoomName = shortName(p, EntityKind::Rooms, e->Raum);
    v.roomGroup = e->Fachraumgruppe;
    if (e->Fachraumgruppe != 0)
        v.roomGroupText = FormatSubjectRoomGroup(p, e->Fachraumgruppe);
    v.roomGroupProtected = e->Flags & UnitFlag::RoomGroupProtected;
    v.noRoom = e->Flags & UnitFlag::NoRoom;
    v.printClass = GetUnitClassPrintName(p, m_number);
    v.printTeacher = GetUnitTeacherPrintName(p, m_number);
    v.printSubject = GetUnitSubjectPrintName(p, m_number);
    v.poolIgnored = e->PoolIgnorieren != 0;
    v.ratingIgnored = e->BewertungIgnorieren != 0;
    v.weeks = FormatWeekLetters(e->Perioden);
    // Tested first because a string built from a zero byte would hold one null character instead
    // of being empty.
    if (e->ASVUntart != 0)
        v.asvKind = std::string(1, e->ASVUntart);
    v.asvArea = e->ASVBereich.str();
    v.followingDays = e->Folgetage;
    v.time = ShowTimeSetting(p, {e->Zeitvorgabe, e->ZeitvorgabeWert});
    return v;
}

// Groups count from 1, so the name at index 0 belongs to group 1. `setRoomGroup` expects the group
// number, not this index.
std::vector<std::string> IndexCardLogic::roomGroupNames() const
{
    std::vector<std::string> names;
    if (m_copy)
        for (std::size_t g = 1; g <= m_copy->FachraumgruppenZahl; ++g)
            names.push_back(FormatSubjectRoomGroup(*m_copy, g));
    return names;
}

// Like the next three setters, returns true when there is no unit, so false always comes from the
// helper that was asked to store the value.
bool IndexCardLogic::setHours(int hours)
{
    return !unit() || SetUnitHours(*m_copy, m_number, std::clamp(hours, 0, 100));
}

bool IndexCardLogic::setMinDouble(int value)
{
    return !unit() || SetUnitMinDoublePeriods(*m_copy, m_number, static_cast<int>(m_number), value);
}

bool IndexCardLogic::setMaxDouble(int value)
{
    return !unit() || SetUnitMaxDoublePeriods(*m_copy, m_number, static_cast<int>(m_number), value);
}

bool IndexCardLogic::setMaxPerDay(int value)
{
    return !unit() || SetUnitMaxHoursPerDay(*m_copy, m_number, static_cast<int>(m_number), value);
}

// When the helper returns false, the blocks-only bit is dropped and that change is passed on to
// the coupling. The caller learns of it through the false result and has to refresh the tick it
// shows.
bool IndexCardLogic::setBlockSize(int value)
{
    TEinheit* e = unit();
    if (!e)
        return true;
    if (SetUnitBlockSize(*m_copy, m_number, static_cast<int>(m_number), value))
        return true;
    e->Setzflags &= static_cast<std::uint8_t>(~kDoubleOnlyBlocks);
    CopyHoursAndBlocksToCoupling(*m_copy, m_number);
    return false;
}

// Ticking makes the whole week one block: 4 hours give block size 4 and exactly one double period.
// Unticking changes no field of the unit and only returns a reminder, since the state follows from
// the blocks-only bit and the block size.
std::string IndexCardLogic::setAllInOneBlock(bool ticked)
{
    TEinheit* e = unit();
    if (!e)
        return {};
    std::string message;
    if (ticked) {
        e->Setzflags |= kDoubleOnlyBlocks;
        e->Blockgroesse = e->Wochenstunden;
        e->MinDoppelstunden = e->MaxDoppelstunden = 1;
        // Raised but never lowered: a daily maximum of 2 becomes 4 for a block of 4, while 6 stays
        // 6.
        e->MaxProTag = std::max(e->MaxProTag, e->Blockgroesse);
    } else {
        // The literal is split after the escapes because a following c or e is a hex digit and
        // would be read as part of the character code.
        message = "Es m\xFCssen auch die Eigenschaften\r<Nur in Bl\xF6" "cken  verplanen> und <Blockgr\xF6\xDF" "e>\r"
                  "    beachtet werden !";
    }
    CopyHoursAndBlocksToCoupling(*m_copy, m_number);
    return message;
}

// The bit is stored whether or not a message comes back; the text is only a hint to the user.
std::string IndexCardLogic::setOnlyBlocks(bool ticked)
{
    TEinheit* e = unit();
    if (!e)
        return {};
    std::string message;
    if (ticked) {
        e->Setzflags |= kDoubleOnlyBlocks;
        // Zero must be tested before the remainder is taken, as division by zero is undefined. 5
        // hours in blocks of 2 leave 1 and bring the message, 6 hours do not.
        if (e->Blockgroesse == 0 || e->Wochenstunden % e->Blockgroesse != 0)
            message = "Stundenzahl oder Blockgr\xF6\xDF" "e anpassen!";
    } else {
        const bool wholeBlock = e->Blockgroesse == e->Wochenstunden;
        e->Setzflags &= static_cast<std::uint8_t>(~kDoubleOnlyBlocks);
        // A single hour with block size 1 also counts as a whole block, but needs no reminder.
        if (wholeBlock && e->Wochenstunden > 1)
            message = "Blockgr\xF6\xDF" "e beachten";
    }
    CopyHoursAndBlocksToCoupling(*m_copy, m_number);
    return message;
}

void IndexCardLogic::setBlockFlag(std::uint8_t flag, bool ticked)
{
    TEinheit* e = unit();
    // Masks the request to the three bits this setter may change. The blocks-only bit has its own
    // setters with their messages; a request without a permitted bit ends here.
    flag &= kDoubleProtected | kDoubleNotAcrossBreaks | kDoubleSeparatedAllowed;
    if (!e || flag == 0)
        return;
    e->Setzflags = static_cast<std::uint8_t>(ticked ? (e->Setzflags | flag) : (e->Setzflags & ~flag));
    CopyHoursAndBlocksToCoupling(*m_copy, m_number);
}

void IndexCardLogic::setPupils(int value)
{
    TEinheit* e = unit();
    if (!e)
        return;
    // The limit here is 254, one below what a byte can hold. The sum over the coupling is brought
    // up to date afterwards from the new count.
    e->Schuelerzahl = byteOf(value, 254);
    SumCouplingPupilCounts(*m_copy, m_number);
}

void IndexCardLogic::setFixedRoom(std::size_t room)
{
    TEinheit* e = unit();
    // Room 0 means no fixed room and is accepted without a lookup; other numbers must exist in the
    // copy.
    if (!e || (room != 0 && !m_copy->room(room)))
        return;
    e->Raum = static_cast<std::uint16_t>(room);
    CopyRoomSettingsToCoupledUnits(*m_copy, m_number);
}

void IndexCardLogic::setRoomGroup(int group)
{
    TEinheit* e = unit();
    if (!e || group < 0 || group > m_copy->FachraumgruppenZahl)
        return;
    e->Fachraumgruppe = static_cast<std::uint8_t>(group);
    CopyRoomSettingsToCoupledUnits(*m_copy, m_number);
}

void IndexCardLogic::setRoomGroupProtected(bool ticked)
{
    TEinheit* e = unit();
    if (!e)
        return;
    e->Flags = static_cast<std::uint16_t>(ticked ? (e->Flags | UnitFlag::RoomGroupProtected)
                                                 : (e->Flags & ~UnitFlag::RoomGroupProtected));
    CopyUnitFlagsToCoupling(*m_copy, m_number, 1, UnitFlag::RoomGroupProtected);
}

// Ticking also removes the fixed room, the room group and its protection, then offers to clear
// rooms already occupied in the timetable. Answering no keeps those occupied rooms but not the old
// settings. Unticking clears only the flag and brings nothing back.
void IndexCardLogic::setNoRoom(bool ticked)
{
    TEinheit* e = unit();
    if (!e)
        return;
    if (ticked)
        e->Flags = static_cast<std::uint16_t>((e->Flags | UnitFlag::NoRoom) & ~UnitFlag::RoomGroupProtected);
    else
        e->Flags &= static_cast<std::uint16_t>(~UnitFlag::NoRoom);
    // Both bits are named because ticking may have changed both; the coupled units must lose the
    // protection together with gaining the no-room flag.
    CopyUnitFlagsToCoupling(*m_copy, m_number, 1, UnitFlag::NoRoom | UnitFlag::RoomGroupProtected);
    if (!ticked)
        return;
    e->Raum = 0;
    e->Fachraumgruppe = 0;
    CopyRoomSettingsToCoupledUnits(*m_copy, m_number);
    tdaten2& p = *m_copy;
    const TLehrer* t = p.teacher(e->Lehrer);
    if (!t)
        return;
    std::vector<std::size_t> slots;
    std::string list;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
        const int entry = t->Plan[s];
        // The sign test comes first, since a negative entry cast to `size_t` would become a huge
        // unit number. Any unit of the same coupling counts, not just the shown one.
        if (entry <= 0 || !AreInSameCoupling(p, static_cast<std::size_t>(entry), m_number))
            continue;
        const int rooms = GetTeacherRoomCount(p, e->Lehrer, s);
        for (int r = 1; r <= rooms; ++r) {
            const int room = GetTeacherRoom(p, e->Lehrer, s, r);
            if (room <= 0)
                continue;
            list += shortName(p, EntityKind::Teachers, e->Lehrer) + "  " + FormatSlotShortLabel(p, s) + " belegt " +
                    shortName(p, EntityKind::Rooms, static_cast<std::size_t>(room)) + "\r\n";
            // Slots come in rising order, so comparing with the last one is enough. A slot with
            // two rooms gives two lines of text but is stored once.
            if (slots.empty() || slots.back() != s)
                slots.push_back(s);
        }
    }
    if (slots.empty())
        return;
    platform::Message question;
    question.text = "Sollen die folgenden Raumbelegungen gel\xF6scht werden?\r\n" + list + "\r\n";
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::No};
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return;
    // Removal waits until the list is complete and confirmed, and touches only the rooms of the
    // shown unit's teacher.
    for (std::size_t s : slots)
        RemoveTeacherRoomsAtSlot(p, e->Lehrer, s, 0);
}

// A load of 0 also sets the not-counted flag, and any other value clears it. Value and flag are
// written before the teacher's placed and planned hours are recounted, so the recounts start from
// the new state.
void IndexCardLogic::setTeacherLoad(int value)
{
    TEinheit* e = unit();
    if (!e)
        return;
    e->LehrerDeputat = byteOf(value, 255);
    e->Flags = static_cast<std::uint16_t>(e->LehrerDeputat == 0 ? (e->Flags | UnitFlag::NotCountedForTeacher)
                                                                 : (e->Flags & ~UnitFlag::NotCountedForTeacher));
    CopyUnitFlagsToCoupling(*m_copy, m_number, 2, UnitFlag::NotCountedForTeacher);
    RecountTeacherPlacedHours(*m_copy, e->Lehrer);
    RecountTeacherPlannedHours(*m_copy, e->Lehrer);
}

// The counterpart of `setTeacherLoad` for the class: 0 sets the flag, and the recounts again come
// last.
void IndexCardLogic::setClassLoad(int value)
{
    TEinheit* e = unit();
    if (!e)
        return;
    e->KlassenDeputat = byteOf(value, 255);
    e->Flags = static_cast<std::uint16_t>(e->KlassenDeputat == 0 ? (e->Flags | UnitFlag::NotCountedForClass)
                                                                  : (e->Flags & ~UnitFlag::NotCountedForClass));
    CopyUnitFlagsToCoupling(*m_copy, m_number, 2, UnitFlag::NotCountedForClass);
    RecountClassPlacedHours(*m_copy, e->Klasse);
    RecountClassPlannedHours(*m_copy, e->Klasse);
}

void IndexCardLogic::setPrintClass(const std::string& text)
{
    if (unit())
        SetUnitPrintClassName(*m_copy, m_number, text);
}

void IndexCardLogic::setPrintTeacher(const std::string& text)
{
    if (unit())
        SetUnitPrintTeacherName(*m_copy, m_number, text);
}

void IndexCardLogic::setPrintSubject(const std::string& text)
{
    if (unit())
        SetUnitPrintSubjectName(*m_copy, m_number, text);
}

void IndexCardLogic::setPoolIgnored(bool ticked)
{
    if (TEinheit* e = unit()) {
        e->PoolIgnorieren = ticked ? 1 : 0;
        CopyIgnoreFlagsToCoupling(*m_copy, m_number);
    }
}

// Unlike the pool flag above, this one is set on the shown unit alone and is not passed on to the
// coupling.
void IndexCardLogic::setRatingIgnored(bool ticked)
{
    if (TEinheit* e = unit())
        e->BewertungIgnorieren = ticked ? 1 : 0;
}

void IndexCardLogic::setWeeks(const std::string& text)
{
    if (TEinheit* e = unit())
        e->Perioden = ParseWeekLetters(text);
}

void IndexCardLogic::setAsvKind(const std::string& text)
{
    // Only the first character is kept. Empty text stores 0, which `view` shows as empty again.
    if (TEinheit* e = unit())
        e->ASVUntart = text.empty() ? 0 : text[0];
}

void IndexCardLogic::setAsvArea(const std::string& text)
{
    if (TEinheit* e = unit())
        e->ASVBereich = text.substr(0, 2);
}

void IndexCardLogic::setFollowingDays(int weight)
{
    if (TEinheit* e = unit())
        e->Folgetage = byteOf(weight, 3);
}

TimeSetting IndexCardLogic::timeSetting() const
{
    if (!m_copy)
        return {};
    if (m_subject) {
        const TFach* s = m_copy->subject(m_number);
        return s ? TimeSetting{s->Zeitvorgabe, s->ZeitvorgabeWert} : TimeSetting{};
    }
    const TEinheit* e = unit();
    return e ? TimeSetting{e->Zeitvorgabe, e->ZeitvorgabeWert} : TimeSetting{};
}

// A subject's setting is simply stored, whereas a unit's setting is also copied to its coupling,
// so that units held at the same time do not differ.
void IndexCardLogic::setTimeSetting(const TimeSetting& setting)
{
    if (!m_copy)
        return;
    if (m_subject) {
        if (TFach* s = m_copy->subject(m_number)) {
            s->Zeitvorgabe = setting.flags;
            s->ZeitvorgabeWert = setting.value;
        }
        return;
    }
    if (TEinheit* e = unit()) {
        e->Zeitvorgabe = setting.flags;
        e->ZeitvorgabeWert = setting.value;
        CopyTimeSettingToCoupling(*m_copy, m_number);
    }
}

// In subject mode only the bit changes and the text is empty. For a unit, `setTimeSetting` has
// already served the coupling, but the adjustment that follows may alter hours and blocks, so
// these are copied afterwards.
std::string IndexCardLogic::tickSameDay(bool ticked)
{
    setTimeSetting(TickTimeSettingBit(timeSetting(), kZeitGleicherTag, ticked));
    if (!unit())
        return {};
    std::string message = AdjustUnitForSameDay(*m_copy, m_number, ticked);
    CopyHoursAndBlocksToCoupling(*m_copy, m_number);
    return message;
}

// Succeeds at most once: the copy is released afterwards, and a second call returns false. If the
// transfer fails, the copy is kept and the user is told not to save the file.
bool IndexCardLogic::accept()
{
    if (!m_copy)
        return false;
    if (!ReplacePlanWithCopy(m_plan, *m_copy)) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!\rProbleme beim Zur\xFC" "ckkopieren der Daten\r"
                         "Datei nicht abspeichern und KORVA neu starten");
        return false;
    }
    m_copy.reset();
    return true;
}

} // namespace korva
