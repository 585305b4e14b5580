/*
 * Turns a timetable plan held in memory into its line-based text form and writes that text to a
 * file. PlanTextWriter walks the plan's tables in a fixed order and appends one line per record to
 * a single string, each line starting with a short tag that names the kind of record. Records
 * refer to each other mostly by short names, looked up through small helpers that give empty text
 * for a missing entry. BuildPlanText builds the whole text, BuildCurriculumText only the school
 * type part, and PlansWriteAlike compares two plans by their texts. The file functions build the
 * complete text first and then hand it over for an atomic write.
 */
#include "planfile/plan_text_writer.h"
#include "planfile/plan_text_sameness.h"

#include "planfile/plan_text_fields.h"
#include "planfile/plan_text_letters.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/plan_entries.h"
#include "plandata/scrambler.h"
#include "plandata/selection_sets.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/week_grid.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace korva {

namespace {

// Colours as the signed numbers they are read back as: system colours have the top byte set.
std::int32_t colour(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// Slot arrays can be shorter than the plan's slot count, so a read past the end gives null instead
// of touching foreign memory. Callers decide what a missing value means: a wish table writes 3, a
// plan treats the slot as unoccupied.
template <class T>
const T* valueAtSlot(const SlotArray<T>& values, std::size_t slot)
{
    return slot < values.size() ? &values[slot] : nullptr;
}

// Builds one text from one plan. Lines are put together in the numbered fields of w, where field 1
// is the tag, and finish(n) closes the line with n as its last field. Many places append with +=
// or leave a field unset, so they count on the fields being empty again after finish(). For the
// same reason a record that turns out to be unwritable has to be skipped before its first field is
// set, or its text would end up in the next line.
class PlanTextWriter {
public:
    // Keeps references to the plan and the settings, so both must outlive the writer. The counts
    // and slot labels are taken once here, and the plan must not change between construction and
    // the end of the build.
    PlanTextWriter(const tdaten2& plan, const PlanFileSettings& settings)
        : p(plan), s(settings), w(out)
    {
        out.reserve(1 << 20);
        // The plan's own counts are capped at the sizes of the fixed tables. The loops below run
        // from 1 up to these values and index the tables directly, so the caps keep them within
        // bounds even if a plan carries a larger count.
        days = std::min<std::size_t>(p.TageZahl, kMaxTage);
        periods = std::min<std::size_t>(p.StundenProTag, kMaxStunden);
        slots = std::min<std::size_t>(p.SlotZahl, kMaxSlots);
        // One element more than there are slots, because slots are counted from 1 and element 0
        // stays unused.
        slotLabels.resize(slots + 1);
        for (std::size_t slot = 1; slot <= slots; ++slot)
            slotLabels[slot] = FormatSlotLabel(p, slot);
    }

    std::string build();
    // Gives the school type lines alone, without the header line, and an empty string if the plan
    // has no school types. It moves the buffer out as build() does, so a writer is good for one
    // call of either.
    std::string curriculumOnly()
    {
        schoolTypes();
        return std::move(out);
    }

private:
    // Writes prefix and number into field 1 without a separator, so prefix "L" and number 12 give
    // "L12". The number is the record's place in its table. Skipped gaps are not closed up: if
    // teacher 2 is missing, L1 is followed by L3.
    void tag(std::string_view prefix, std::size_t number)
    {
        std::string& f = w[1];
        f.assign(prefix);
        char buffer[12];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
        f.append(buffer, r.ptr);
    }
    // Takes whole hours and passes them on as thousandths, so 27 becomes 27000. The product is
    // formed in 64 bits and then limited to the 32-bit range: 3000000 hours would give 3000000000
    // and is written as 2147483647 instead of wrapping round to a negative number.
    void thousandths(int n, std::int64_t wholeHours)
    {
        const std::int64_t v = std::clamp<std::int64_t>(wholeHours * 1000, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
        w.set(n, FormatThousandths(static_cast<std::int32_t>(v)));
    }
    std::string_view teacherName(std::size_t n) const
    {
        const TLehrer* t = p.teacher(n);
        return t ? t->Kuerzel.view() : std::string_view{};
    }
    std::string_view className(std::size_t n) const
    {
        const tkla2* k = p.schoolClass(n);
        return k ? k->Kuerzel.view() : std::string_view{};
    }
    std::string_view subjectName(std::size_t n) const
    {
        const TFach* f = p.subject(n);
        return f ? f->Kuerzel.view() : std::string_view{};
    }
    std::string_view roomName(std::size_t n) const
    {
        const TRaum* r = p.room(n);
        return r ? r->Kuerzel.view() : std::string_view{};
    }
    // Plan entries hold a special hour as its negated table index, so -3 names Sonderstunden[3]. A
    // positive entry, which is a unit number, gives empty text here, as does an index beyond the
    // table.
    std::string_view specialHourName(int entry) const
    {
        const int n = -entry;
        return n >= 0 && n <= static_cast<int>(kMaxSonderstunden) ? p.Sonderstunden[static_cast<std::size_t>(n)].Kuerzel.view()
                                                                  : std::string_view{};
    }
    // Slot 0, meaning no slot, and numbers beyond the plan's slots give "?" rather than an empty
    // field.
    std::string_view slotLabel(std::size_t slot) const
    {
        return slot >= 1 && slot <= slots ? std::string_view(slotLabels[slot]) : std::string_view("?");
    }
    // Teacher, subject and class short names joined by "|": how units refer to each other.
    std::string unitTriple(std::size_t unit) const
    {
        const TEinheit* e = p.unit(unit);
        if (!e)
            return {};
        std::string text(teacherName(e->Lehrer));
        text += '|';
        text += subjectName(e->Fach);
        text += '|';
        text += className(e->Klasse);
        return text;
    }
    // The caller passes the switch that applies, since remarks and pupil names are scrambled
    // independently of each other.
    std::string remark(std::string_view text, bool scramble) const
    {
        return scramble ? ScrambleText(0, 1, text) : std::string(text);
    }

    void header();
    void week();
    void wishLines(std::string_view prefix, TKLRArt kind, std::size_t index, std::string_view name);
    void groups(std::string_view prefix, const FixedTable<TKLRGruppe, kMaxGruppen, true>& table, std::size_t count,
                TKLRArt kind);
    void teachers();
    void rooms();
    void subjects();
    void schoolTypes();
    void classes();
    void specialHoursAndFilters();
    void supervisions();
    void couplingsAndUnits();
    void conditionsAndLists();
    void placedPlan();
    void pupils();

    // References, not copies: BuildPlanText and BuildCurriculumText keep their plan and settings
    // alive until the text has been returned.
    const tdaten2& p;
    const PlanFileSettings& s;
    // Must stay declared before w. Members are initialised in the order of their declaration, and
    // w is constructed from this string.
    std::string out;
    LineWriter w;
    std::size_t days = 0;
    std::size_t periods = 0;
    std::size_t slots = 0;
    // Labels by slot number, formatted once in the constructor because placedPlan() needs one for
    // each entry of each teacher.
    std::vector<std::string> slotLabels;
};

// The first line goes out through raw() and not through numbered fields. The WP line records which
// of the two kinds of text were scrambled, so the file itself says whether its remarks and pupil
// names are the real ones.
void PlanTextWriter::header()
{
    w.raw(PlanFileHeaderLine());
    w.set(1, "W");
    w.set(3, p.PlanTitel1);
    w.set(4, p.PlanTitel2);
    w.set(5, p.PlanText);
    w.finish(5);
    w.set(1, "WP");
    w.set(2, s.scrambleRemarks ? "1" : "0");
    w.set(3, s.scramblePupilNames ? "1" : "0");
    w.finish(3);
    // The WI line is left out altogether when there is no text for it.
    if (!p.PlanInfo.empty()) {
        w.set(1, "WI");
        w.set(2, p.PlanInfo);
        w.finish(2);
    }
}

// Writes the frame that the other parts are laid out on: days, periods, time grids, named wish
// tables, lunch break limits and schools. Time grid 0 is part of the T lines themselves, and grids
// from 1 on get TR lines of their own.
void PlanTextWriter::week()
{
    for (std::size_t d = 1; d <= days; ++d) {
        const TTag& tag_ = p.Tage[d];
        tag("T", d);
        w.set(2, tag_.Kuerzel);
        w.set(3, tag_.Name);
        std::string& kinds = w[4];
        // Runs to kMaxStunden and not to the plan's own number of periods, so the field has the
        // same length for each day. Periods of any other kind are marked X.
        for (std::size_t per = 1; per <= kMaxStunden; ++per) {
            switch (p.Stundenart[d][per]) {
            case kStundenartVormittag: kinds += 'V'; break;
            case kStundenartNachmittag: kinds += 'N'; break;
            case kStundenartVormittagMP: kinds += 'v'; break;
            case kStundenartNachmittagMP: kinds += 'n'; break;
            default: kinds += 'X'; break;
            }
        }
        w.set(5, FormatBreakMarks(tag_.Pausen));
        w.set(6, FormatTimeGridDayTimes(p, static_cast<int>(d), 0));
        w.finish(6);
    }
    for (std::size_t per = 1; per <= periods; ++per) {
        const TStunde& st = p.Stunden[per];
        tag("S", per);
        w.set(2, st.Kuerzel);
        w.set(3, st.Name);
        w.set(4, FormatClockTime(st.Beginn));
        w.set(5, FormatClockTime(st.Ende));
        w.finish(5);
    }
    for (std::int32_t g = 1; g <= std::min<std::int32_t>(p.ZeitrasterMax, kMaxZeitraster); ++g) {
        const TZeitraster* raster = p.timeGrid(g);
        for (std::size_t d = 1; d <= days; ++d) {
            // Day first, then grid: day 2 of grid 1 is tagged "TR21".
            w[1] = "TR" + std::to_string(d) + std::to_string(g);
            // A grid number without an entry still gets its lines, with no break marks set.
            w.set(2, FormatBreakMarks(raster ? raster->Pausen[d] : 0));
            w.set(3, FormatTimeGridDayTimes(p, static_cast<int>(d), g));
            w.finish(3);
        }
    }
    for (std::size_t n = 1; n <= std::min<std::size_t>(p.ZeitwunschtabellenZahl, kMaxZeitwunschtabellen); ++n) {
        // One field per day starting at field 3, one character per period. X stands for a period
        // without a slot, and a slot the table holds no value for is written as 3, the digit
        // wishLines() uses for a wish of 0.
        const TZeitwunschtabelle& table = p.Zeitwunschtabellen[n];
        tag("Q", n);
        w.set(2, table.Name);
        for (std::size_t d = 1; d <= days; ++d) {
            std::string& f = w[static_cast<int>(d + 2)];
            for (std::size_t per = 1; per <= periods; ++per) {
                const std::size_t slot = p.slotAt(d, per);
                if (!slot) {
                    f += 'X';
                    continue;
                }
                const std::uint8_t* v = valueAtSlot(table.Werte, slot);
                // Capped at 9 so that a value stays a single character and the later periods of
                // the day keep their position.
                f += static_cast<char>('0' + std::min<int>(v ? *v : 3, 9));
            }
        }
        w.finish(static_cast<int>(days + 2));
    }
    w.set(1, "MP");
    // The core hour limit comes from the settings, not from the plan, so the same plan can give
    // different text under different settings.
    w.setInt(2, s.coreHourLimit);
    w.setIntOrEmpty(3, p.MittagspauseMin);
    w.setIntOrEmpty(4, p.MittagspauseMax);
    w.finish(4);
    for (std::size_t n = 1; n <= std::min<std::size_t>(p.SchulenZahl, kMaxSchulen); ++n) {
        const TSchule& school = p.Schulen[n];
        tag("E", n);
        w.set(2, school.Zeichen);
        w.set(3, school.Kuerzel);
        w.set(4, school.Name);
        w.set(5, school.Nummer);
        w.finish(5);
    }
}

// Writes one line with a digit string per day, or nothing if the wishes are 0 in each slot of the
// week. A missing line therefore stands for a record without wishes. Teachers, rooms, subjects and
// classes share this method and differ only in prefix and kind.
void PlanTextWriter::wishLines(std::string_view prefix, TKLRArt kind, std::size_t index, std::string_view name)
{
    bool any = false;
    // Both loops stop at the first wish that is not 0. Periods without a slot do not count.
    for (std::size_t d = 1; d <= days && !any; ++d)
        for (std::size_t per = 1; per <= periods && !any; ++per)
            any = p.slotAt(d, per) && GetTimeWish(p, kind, index, per, d) != 0;
    if (!any)
        return;
    tag(prefix, index);
    w.set(2, name);
    for (std::size_t d = 1; d <= days; ++d) {
        std::string& f = w[static_cast<int>(d + 2)];
        // Shifted by 3 so that negative wishes fit a digit: -3 gives 0, no wish gives 3, +2 gives
        // 5. Values below -3 are written as 0.
        for (std::size_t per = 1; per <= periods; ++per)
            // One digit per period: wishes above +6 cannot be told apart in the file.
            f += static_cast<char>('0' + std::clamp(GetTimeWish(p, kind, index, per, d) + 3, 0, 9));
    }
    w.finish(static_cast<int>(days + 2));
}

// Writes groups of teachers, rooms or classes with their members by short name. The kind must
// match the table, since it decides which table the member numbers are looked up in.
void PlanTextWriter::groups(std::string_view prefix, const FixedTable<TKLRGruppe, kMaxGruppen, true>& table,
                            std::size_t count, TKLRArt kind)
{
    for (std::size_t n = 1; n <= std::min<std::size_t>(count, kMaxGruppen); ++n) {
        const TKLRGruppe* g = table[n];
        if (!g)
            continue;
        std::vector<std::string_view> members;
        // Bounded by the stored count and by the size of the array, so a count that is too large
        // cannot read past the members.
        for (std::size_t m = 1; m <= g->Anzahl && m < g->Mitglieder.size(); ++m) {
            const std::size_t member = g->Mitglieder[m];
            std::string_view name = kind == EntityKind::Teachers ? teacherName(member)
                                   : kind == EntityKind::Rooms  ? roomName(member)
                                                                : className(member);
            // Members whose record is missing or has no short name are dropped, so the list closes
            // up without empty fields.
            if (!name.empty())
                members.push_back(name);
        }
        // A line holds at most 45 members; a larger group continues in further lines.
        std::size_t next = 0;
        // Runs at least once, so a group without members still gets its line. Continuation lines
        // repeat the tag and the fields 2 to 5: a group of 100 members takes three lines, with 45,
        // 45 and 10 names.
        do {
            tag(prefix, n);
            w.set(2, g->Name);
            w.setInt(3, g->Art);
            w.set(4, (g->Flags & 2) ? "s" : "");
            w.setInt(5, g->Wert);
            int field = 6;
            for (; next < members.size() && field <= kMaxLineFields; ++next, ++field)
                w.set(field, members[next]);
            w.finish(field - 1);
        } while (next < members.size());
    }
}

// Goes through the teachers several times, once per kind of line, so the L lines come first as a
// block, then remarks, extra values, time wishes and groups. The lines after the L block repeat
// number and short name and are written only for teachers who have something to say there.
void PlanTextWriter::teachers()
{
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n) {
        const TLehrer* t = p.teacher(n);
        if (!t)
            continue;
        tag("L", n);
        w.set(2, t->Kuerzel);
        w.set(3, t->Planname);
        w.set(4, t->Name);
        w.set(5, t->Vorname);
        w.set(6, t->Anrede == 1 ? "Frau" : t->Anrede == 2 ? "Herr" : "");
        thousandths(7, t->UPZ);
        thousandths(8, t->Ermaessigungen);
        thousandths(9, t->Anrechnungen);
        thousandths(10, t->EchtesDeputat);
        thousandths(11, t->Arbeitszeitkonto);
        w.setInt(12, t->SollStunden);
        w.set(13, FormatFlagLetters(t->Flags, letters::kTeacherFlags));
        w.set(14, FormatTeacherGroupFlags(t->Funktion));
        w.setInt(15, t->Lueckengewicht);
        w.setInt(16, t->Doppellueckengewicht);
        w.setInt(17, t->Zusatzgewicht);
        w.setInt(18, t->Blockgewicht);
        w.setInt(19, t->Verteilungsgewicht);
        w.setInt(20, t->Fruehgewicht);
        w.setInt(21, t->Spaetgewicht);
        w.setInt(22, t->MaxHohlstunden);
        w.setInt(23, t->MaxAufsichten);
        w.set(24, (t->Flags & 1) ? "N" : "");
        // Bit d-1 stands for day d. The value 5 has bits 0 and 2 set and gives the short names of
        // days 1 and 3, each followed by a comma, the last one included.
        for (std::size_t d = 1; d <= days; ++d)
            if (t->FesteFreieTage & (1u << (d - 1)))
                w[25] += p.Tage[d].Kuerzel + ",";
        w.setIntOrEmpty(26, t->FreieTage);
        w.setIntOrEmpty(27, colour(t->Farbe));
        w.set(28, FormatSchoolSymbols(p, EntityKind::Teachers, n));
        // Written even when 0: an empty field would read back as the default 6.
        w.setInt(29, t->MaxStundenProTag);
        w.setIntOrEmpty(30, t->MaxVerfuegungsstunden);
        w.setIntOrEmpty(31, t->Raumgruppe);
        thousandths(32, t->Mehrung);
        thousandths(33, t->Minderung);
        // Likewise: an empty field would read back as 3.
        w.setInt(34, t->MaxNachmittage);
        w.set(35, roomName(t->Lehrerraum));
        // Unlike the hours above, this value can have a fraction, so it is scaled as a double:
        // 23.4 becomes 23400. Rounding comes before the cast because the cast alone would cut a
        // product just below the whole number down by one, and the limits keep the cast within the
        // 32-bit range.
        w.set(36, FormatThousandths(static_cast<std::int32_t>(
                      std::clamp<double>(std::round(double(t->SollUsNeu) * 1000.0), -2147483648.0, 2147483647.0))));
        thousandths(37, t->AbzugSumme);
        w.finish(37);
    }
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n) {
        const TLehrer* t = p.teacher(n);
        if (!t || (t->Bemerkung.empty() && t->Zusatzinfo.empty()))
            continue;
        tag("LB", n);
        w.set(2, t->Kuerzel);
        w.set(3, remark(t->Bemerkung, s.scrambleRemarks));
        if (!t->Zusatzinfo.empty())
            w.set(4, remark(t->Zusatzinfo, s.scrambleRemarks));
        w.finish(4);
    }
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n) {
        const TLehrer* t = p.teacher(n);
        if (!t)
            continue;
        bool any = false;
        // Values below -100000 count as not set, so 0 and ordinary negative numbers are real
        // values and are written. A teacher with neither key nor value in the four places gets no
        // LC line.
        for (std::size_t i = 1; i <= 4; ++i)
            any = any || !t->Infos[i].Schluessel.empty() || t->Infos[i].Wert >= -100000;
        if (!any)
            continue;
        tag("LC", n);
        w.set(2, t->Kuerzel);
        for (std::size_t i = 1; i <= 4; ++i) {
            // The bar is written even if one side is missing: key A with value 12 gives "A|12",
            // without a value "A|", and an unused place "|".
            std::string& f = w[static_cast<int>(i + 2)];
            f.assign(t->Infos[i].Schluessel.view());
            f += '|';
            if (t->Infos[i].Wert >= -100000)
                f += std::to_string(t->Infos[i].Wert);
        }
        w.finish(6);
    }
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n)
        if (const TLehrer* t = p.teacher(n))
            wishLines("LQ", EntityKind::Teachers, n, t->Kuerzel);
    groups("LG", p.Lehrergruppen, p.LehrergruppenZahl, EntityKind::Teachers);
}

// Room lines come first, then the wishes, the room groups and last the G lines, which list the
// rooms of each subject room group.
void PlanTextWriter::rooms()
{
    for (std::size_t n = 1; n <= p.RaeumeZahl; ++n) {
        const TRaum* r = p.room(n);
        if (!r)
            continue;
        tag("R", n);
        w.set(2, r->Kuerzel);
        w.set(3, r->Planname);
        w.set(4, r->Langname);
        w.setInt(5, r->Platzzahl);
        w.setInt(6, r->VonJahrgang);
        w.setInt(7, r->BisJahrgang);
        w.setInt(8, r->Lage);
        w.set(9, FormatFlagLetters(r->Verwendung, letters::kRoomUse));
        w.set(10, FormatSchoolSymbols(p, EntityKind::Rooms, n));
        w.set(11, r->Info);
        w.finish(11);
    }
    for (std::size_t n = 1; n <= p.RaeumeZahl; ++n)
        if (const TRaum* r = p.room(n))
            wishLines("RQ", EntityKind::Rooms, n, r->Kuerzel);
    groups("RG", p.Raumgruppen, p.RaumgruppenZahl, EntityKind::Rooms);
    for (std::size_t n = 1; n <= p.FachraumgruppenZahl; ++n) {
        const TFachraumgruppe* g = p.subjectRoomGroup(n);
        if (!g)
            continue;
        tag("G", n);
        // At most 16 rooms are taken. A room that no longer exists leaves its field empty, so the
        // others keep their position, and a group without rooms is written as its tag alone.
        const std::size_t count = std::min<std::size_t>(g->Anzahl, 16);
        for (std::size_t i = 1; i <= count; ++i)
            w.set(static_cast<int>(i + 1), roomName(g->Raeume[i]));
        w.finish(static_cast<int>(count + 1));
    }
}

void PlanTextWriter::subjects()
{
    for (std::size_t n = 1; n <= p.FaecherZahl; ++n) {
        const TFach* f = p.subject(n);
        if (!f)
            continue;
        tag("F", n);
        w.set(2, f->Kuerzel);
        w.set(3, f->Planname);
        w.set(4, f->Langname);
        w.setIntOrEmpty(5, f->Merkmal);
        // Field 6 can hold both letters, D first and then I. The lowest two bits of the same flags
        // go separately into field 7 as a number from 0 to 3.
        w[6] = (f->Fachflags & 0x40) ? "D" : "";
        if (f->Ignorieren)
            w[6] += 'I';
        w.setInt(7, f->Fachflags & 3);
        w.set(8, f->Wissenschaftlich ? "W" : "N");
        w.set(9, subjectName(f->Fachgruppe));
        w.setIntOrEmpty(10, f->Fachraumgruppe);
        w.setIntOrEmpty(11, colour(f->Farbe));
        w.setIntOrEmpty(12, f->Fakultas);
        w.set(13, FormatTimeSettingLetters(f->Zeitvorgabe));
        w.set(14, FormatTimeSettingDetails(p, f->Zeitvorgabe, f->ZeitvorgabeWert));
        if (!IsSetEmpty(f->Kollisionsfaecher))
            w.set(15, EncodeSelectionSet(p, f->Kollisionsfaecher, EntityKind::Subjects));
        w.set(16, f->KMFach);
        w.finish(16);
    }
    for (std::size_t n = 1; n <= p.FaecherZahl; ++n)
        if (const TFach* f = p.subject(n))
            wishLines("FQ", EntityKind::Subjects, n, f->Kuerzel);
}

// Reads the plan only, none of the settings, and needs no other part to have run. curriculumOnly()
// relies on this.
void PlanTextWriter::schoolTypes()
{
    const std::size_t types = std::min<std::size_t>(p.SchultypenZahl, kMaxSchultypen);
    if (types == 0)
        return;
    w.set(1, "CT");
    // The position in the CT line is the number of the type plus one. A missing type leaves a gap
    // there instead of moving the following names forward.
    for (std::size_t t = 1; t <= types; ++t)
        if (const TSchultyp* typ = p.schoolType(t))
            w.set(static_cast<int>(t + 1), typ->Name);
    w.finish(static_cast<int>(types + 1));
    for (std::size_t t = 1; t <= types; ++t) {
        const TSchultyp* typ = p.schoolType(t);
        if (!typ)
            continue;
        for (std::size_t f = 1; f <= std::min<std::size_t>(p.FaecherZahl, kMaxFaecher); ++f) {
            const auto& hours = typ->Stunden[f];
            // Subjects without any hours in this type get no line.
            if (std::all_of(hours.begin(), hours.end(), [](std::uint16_t h) { return h == 0; }))
                continue;
            w.set(1, "C");
            w.set(2, typ->Name);
            w.set(3, subjectName(f));
            // Each number is followed by a bar, the last one too: 4, 4 and 0 hours give "4|4|0|".
            // Zeros within the row are kept because the position tells which entry a number
            // belongs to.
            std::string& items = w[4];
            for (std::uint16_t h : hours) {
                items += std::to_string(h);
                items += '|';
            }
            w.finish(4);
        }
    }
}

// Like teachers(), writes the K lines as one block and then remarks, wishes, lesson forms and
// groups in passes of their own.
void PlanTextWriter::classes()
{
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        const tkla2* k = p.schoolClass(n);
        if (!k)
            continue;
        tag("K", n);
        w.set(2, k->Kuerzel);
        w.set(3, k->Planname);
        w.set(4, k->Langname);
        w.set(5, roomName(k->Klassenraum));
        w.set(6, teacherName(k->Klassenleiter));
        w.set(7, teacherName(k->Klassenleiter2));
        w.setInt(8, k->Zieldeputat);
        w.setInt(9, k->Schuelerzahl);
        w.setInt(10, k->SchuelerzahlWeiblich);
        w.setInt(11, k->Jahrgangsstufe);
        w.set(12, FormatFlagLetters(k->Klassenflags, letters::kClassFlags));
        if (const TSchultyp* typ = p.schoolType(k->Schultyp))
            w.set(13, typ->Name);
        w.setIntOrEmpty(14, colour(k->Farbe));
        w.set(15, className(k->Stammklasse));
        w.setInt(16, k->MittagspauseMin);
        w.setInt(17, k->MittagspauseMax);
        w.setInt(18, k->MaxNachmittage);
        w.set(19, FormatSchoolSymbols(p, EntityKind::Classes, n));
        w.setInt(20, k->SchuelerzahlRK);
        w.setInt(21, k->SchuelerzahlEv);
        w.setInt(22, k->SchuelerzahlSonst);
        w.setInt(23, k->Fahrschueler);
        w.setInt(24, k->Zeitraster);
        // Written only where it differs from the short name, so an empty field 25 also covers a
        // class whose two names are equal.
        if (k->ASVName != k->Kuerzel.view())
            w.set(25, k->ASVName);
        w.finish(25);
    }
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        const tkla2* k = p.schoolClass(n);
        if (!k || (k->Bemerkung.empty() && k->Zusatzinfo.empty()))
            continue;
        tag("KB", n);
        w.set(2, k->Kuerzel);
        w.set(3, remark(k->Bemerkung, s.scrambleRemarks));
        if (!k->Zusatzinfo.empty())
            w.set(4, remark(k->Zusatzinfo, s.scrambleRemarks));
        w.finish(4);
    }
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n)
        if (const tkla2* k = p.schoolClass(n))
            wishLines("KQ", EntityKind::Classes, n, k->Kuerzel);
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        const tkla2* k = p.schoolClass(n);
        if (!k)
            continue;
        bool any = false;
        // The KD line is written as soon as one slot of the week has a lesson form that is not 0.
        for (std::size_t d = 1; d <= days && !any; ++d)
            for (std::size_t per = 1; per <= periods && !any; ++per)
                any = p.slotAt(d, per) && k->Stundenformen[d][per] != 0;
        if (!any)
            continue;
        tag("KD", n);
        w.set(2, k->Kuerzel);
        for (std::size_t d = 1; d <= days; ++d) {
            std::string& f = w[static_cast<int>(d + 2)];
            for (std::size_t per = 1; per <= periods; ++per) {
                // Stays '0' for a period without a slot and for a form without one of the four
                // marks, so each day field has one character per period.
                char mark = '0';
                if (p.slotAt(d, per)) {
                    switch (k->Stundenformen[d][per] & kFormMarkMask) {
                    case kFormEinzelKlein: mark = 'e'; break;
                    case kFormDoppelKlein: mark = 'd'; break;
                    case kFormEinzel: mark = 'E'; break;
                    case kFormDoppel: mark = 'D'; break;
                    }
                }
                f += mark;
            }
        }
        w.finish(static_cast<int>(days + 2));
    }
    groups("KG", p.Klassengruppen, p.KlassengruppenZahl, EntityKind::Classes);
}

void PlanTextWriter::specialHoursAndFilters()
{
    // Starts at 0, unlike the other tables, because element 0 of the special hours is a record of
    // its own here.
    for (std::size_t n = 0; n <= std::min<std::size_t>(p.SonderstundenMax, kMaxSonderstunden); ++n) {
        const TSonderstunde& h = p.Sonderstunden[n];
        tag("X", n);
        w.set(2, h.Kuerzel);
        w.set(3, h.Name);
        std::string& f = w[4];
        f = FormatFlagLetters(h.Flags, letters::kSpecialHourFlags);
        // The two bits under 0xC0 are compared as one value, so at most one of H and U is added.
        if ((h.Flags & 0xC0) == kSonderH)
            f += 'H';
        else if ((h.Flags & 0xC0) == kSonderU)
            f += 'U';
        w.finish(4);
    }
    for (std::size_t n = 1; n <= std::min<std::size_t>(p.ZeitfilterZahl, kMaxZeitfilter); ++n) {
        tag("Y", n);
        // The words count from 0 and the fields from 2, which puts the five words into fields 2 to
        // 6 as signed 32-bit numbers.
        for (std::size_t i = 0; i < 5; ++i)
            w.setInt(static_cast<int>(i + 2), static_cast<std::int32_t>(p.Zeitfilter[n].words[i]));
        w.finish(6);
    }
}

// Places and times are written before the duties, which refer to them by name and not by number.
// The AV lines at the end hold the requirement for each slot, one line per day.
void PlanTextWriter::supervisions()
{
    for (std::size_t n = 1; n <= p.AufsichtsorteZahl; ++n) {
        const TAufsichtsort* o = p.supervisionPlace(n);
        if (!o)
            continue;
        tag("O", n);
        w.set(2, o->Name);
        w.setInt(3, o->Wert);
        w.finish(3);
    }
    for (std::size_t n = 1; n <= p.AufsichtszeitenZahl; ++n) {
        const TAufsichtszeit* z = p.supervisionTime(n);
        if (!z)
            continue;
        tag("Z", n);
        w.set(2, z->Name);
        w.set(3, GetSupervisionPositionText(z->Lage));
        // The period has to lie within the plan's periods before it can be used as an index.
        // Otherwise field 4 stays empty.
        if (z->Stunde >= 1 && z->Stunde <= periods)
            w.set(4, p.Stunden[z->Stunde].Kuerzel);
        w.set(5, FormatClockTime(z->Beginn));
        w.set(6, FormatClockTime(z->Ende));
        w.finish(6);
    }
    for (std::size_t n = 1; n <= std::min<std::size_t>(p.AufsichtenZahl, kMaxAufsichten); ++n) {
        const TAufsicht& a = p.Aufsichten[n];
        tag("A", n);
        if (const TAufsichtsort* o = p.supervisionPlace(a.Ort))
            w.set(2, o->Name);
        if (const TAufsichtszeit* z = p.supervisionTime(a.Zeit))
            w.set(3, z->Name);
        w.set(4, teacherName(a.Lehrer));
        w.setInt(5, a.Anzahl);
        w.set(6, GetSupervisionPositionText(a.Lage));
        w.set(7, slotLabel(a.Slot));
        w.finish(7);
    }
    for (std::size_t d = 1; d <= days; ++d) {
        tag("AV", d);
        for (std::size_t per = 1; per <= periods; ++per) {
            std::string& f = w[static_cast<int>(per + 1)];
            const std::size_t slot = p.slotAt(d, per);
            if (!slot) {
                // Keeps the field for a period without a slot, so that field per+1 belongs to
                // period per on each day.
                f = "0";
                continue;
            }
            const TSlotVorgabe& v = p.SlotVorgaben[slot];
            f = std::to_string(v.Bedarf);
            // The weight is added only if it is not 1: a need of 2 with weight 3 is "2:3", with
            // weight 1 just "2".
            if (v.Gewicht != 1)
                f += ":" + std::to_string(v.Gewicht);
        }
        w.finish(static_cast<int>(periods + 1));
    }
}

// Units are the records placedPlan() and the conditions refer to. Their teacher, subject, class,
// coupling, room and condition are all written as names, so renaming one of these changes the U
// lines as well.
void PlanTextWriter::couplingsAndUnits()
{
    for (std::size_t n = 1; n <= p.KopplungenZahl; ++n) {
        const TKopplung* j = p.coupling(n);
        if (!j)
            continue;
        tag("J", n);
        w.set(2, j->Name);
        w.setIntOrEmpty(3, j->Wert);
        // 0 (no colour of its own) reads back as the colour of a new coupling.
        w.setIntOrEmpty(4, colour(j->Farbe));
        w.finish(4);
    }
    for (std::size_t n = 1; n <= p.EinheitenZahl; ++n) {
        const TEinheit* e = p.unit(n);
        if (!e)
            continue;
        tag("U", n);
        w.set(2, teacherName(e->Lehrer));
        w.set(3, subjectName(e->Fach));
        w.set(4, className(e->Klasse));
        w.set(5, GetCouplingName(p, e->Kopplung));
        w.setIntOrEmpty(6, e->Wochenstunden);
        w.setInt(7, e->KlassenDeputat);
        w.setInt(8, e->LehrerDeputat);
        w.setIntOrEmpty(9, e->Raumanzahl);
        w.setIntOrEmpty(10, e->Schuelerzahl);
        std::string& flags = w[11];
        flags = FormatFlagLetters(e->Flags, letters::kUnitFlags);
        if (e->PoolIgnorieren)
            flags += 'I';
        if (e->BewertungIgnorieren)
            flags += 'L';
        if (e->DeputatFixiert)
            flags += 'F';
        const TLehrer* t = p.teacher(e->Lehrer);
        // The unit's own wording is written only if it differs from the teacher's plan name.
        // Without a teacher there is nothing to compare with, so it is written as it is. Subject
        // and classes below work the same way, the classes against the text formed from the unit.
        if (!t || e->LehrerBezeichner.view() != t->Planname.view())
            w.set(12, e->LehrerBezeichner);
        const TFach* f = p.subject(e->Fach);
        if (!f || e->FachBezeichner.view() != f->Planname.view())
            w.set(13, e->FachBezeichner);
        if (e->KlassenBezeichner.view() != FormatUnitClasses(p, static_cast<int>(n)))
            w.set(14, e->KlassenBezeichner);
        w.setIntOrEmpty(15, e->Fachraumgruppe);
        w.set(16, roomName(e->Raum));
        w.setIntOrEmpty(17, e->MinDoppelstunden);
        w.setIntOrEmpty(18, e->MaxDoppelstunden);
        w.setIntOrEmpty(19, e->Blockgroesse);
        w.setIntOrEmpty(20, e->MaxProTag);
        w.set(21, FormatFlagLetters(e->Setzflags, letters::kPlacementFlags));
        // Partners that no longer exist are left out. The bar between two partners is the same as
        // the one inside unitTriple(), so the field reads in threes: "Mei|M|5a|Sch|D|5b" is two
        // partners.
        std::string& partners = w[22];
        for (std::size_t i = 1; i <= 4; ++i) {
            if (!p.unit(e->Betreut[i]))
                continue;
            if (!partners.empty())
                partners += '|';
            partners += unitTriple(e->Betreut[i]);
        }
        w.set(23, FormatTimeSettingLetters(e->Zeitvorgabe));
        w.set(24, FormatTimeSettingDetails(p, e->Zeitvorgabe, e->ZeitvorgabeWert));
        if (const TBedingung* b = p.condition(e->Bedingung))
            w.set(25, b->Name);
        w.setIntOrEmpty(26, e->Schuelerliste);
        w.setIntOrEmpty(27, e->Zeitwunschtabelle);
        w.set(28, FormatWeekLetters(e->Perioden));
        w.setInt(29, e->Folgetage);
        // The values 0 and 'p' both leave field 30 empty.
        if (e->ASVUntart != 0 && e->ASVUntart != 'p')
            w[30].assign(1, e->ASVUntart);
        w.set(31, e->ASVBereich);
        w.finish(31);
    }
}

// Conditions name their units through unitTriple(). Person lists follow and are put together by
// hand, past the numbered fields.
void PlanTextWriter::conditionsAndLists()
{
    for (std::size_t n = 1; n <= p.BedingungenZahl; ++n) {
        const TBedingung* b = p.condition(n);
        if (!b)
            continue;
        tag("B", n);
        w.set(2, b->Name);
        // Kinds count from 1 and the letters from 0. The check keeps the index inside the letters,
        // and a condition of another kind gets an empty field 3.
        if (b->Art >= 1 && b->Art <= 8)
            w[3].assign(1, letters::kConditionKinds[b->Art - 1]);
        w.setInt(4, b->Gewicht);
        // The six units have fixed places in fields 5 to 10, so an unused one stays as an empty
        // field.
        for (std::size_t i = 1; i <= 6; ++i)
            w.set(static_cast<int>(i + 4), unitTriple(b->Einheiten[i]));
        w.finish(10);
    }
    for (std::size_t n = 1; n <= p.PersonenlistenZahl; ++n) {
        const TPersonenliste* list = p.personList(n);
        // Only kind 1, pupils, and kind 2, teachers, have a tag of their own. Lists of another
        // kind are not written.
        if (!list || (list->Art != 1 && list->Art != 2))
            continue;
        // Two quoted fields, the second also when empty; the reader takes them from the raw line.
        std::string line = list->Art == 1 ? "\"VS" : "\"VL";
        line += std::to_string(n);
        line += "\",\"";
        appendFieldText(line, EncodeSelectionSet(p, list->Menge, list->Art == 1 ? EntityKind::Pupils : EntityKind::Teachers));
        line += '"';
        w.raw(line);
    }
}

// The placed lessons are taken from the teachers' plans, one line per teacher and occupied slot.
// Class and room plans add only what those lines do not carry in that form: special hours of
// classes, and special hours or multiple occupation of rooms.
void PlanTextWriter::placedPlan()
{
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        const TLehrer* teacher = p.teacher(t);
        if (!teacher)
            continue;
        for (std::size_t slot = 1; slot <= slots; ++slot) {
            const std::int16_t* entryPtr = valueAtSlot(teacher->Plan, slot);
            // The marks of a plan comparison are shown on screen and in printouts only.
            if (!entryPtr || *entryPtr == 0 || *entryPtr == kTemporaryMarkEntry)
                continue;
            const int entry = *entryPtr;
            // The sign tells the kinds apart: a positive entry is the number of a unit, a negative
            // one the negated index of a special hour. Both checks that can skip the entry come
            // before the first field is set.
            if (entry > 0) {
                const TEinheit* e = p.unit(static_cast<std::size_t>(entry));
                if (!e)
                    continue;
                w.set(1, "PL");
                w.set(4, className(e->Klasse));
                w.set(5, subjectName(e->Fach));
                if (IsRingFixedAtSlot(p, static_cast<std::size_t>(entry), slot))
                    w.set(7, "fix");
            } else {
                // The same limit as for the X lines, so a PLS line is written only for a special
                // hour that has a line of its own.
                if (-entry > static_cast<int>(std::min<std::size_t>(p.SonderstundenMax, kMaxSonderstunden)))
                    continue;
                w.set(1, "PLS");
                w.set(4, specialHourName(entry));
            }
            w.set(2, slotLabel(slot));
            w.set(3, teacher->Kuerzel);
            if (const TRaumliste* rooms = valueAtSlot(teacher->Raeume, slot)) {
                std::string& f = w[6];
                // Remembers the rooms already named in this slot. Rooms 3, 3 and 7 give two names,
                // and a room that no longer exists is passed over. At most four are looked at,
                // which is also the size of this array.
                std::array<std::uint16_t, 4> seen{};
                std::size_t taken = 0;
                for (std::size_t i = 1; i <= std::min<std::size_t>(rooms->Anzahl, 4); ++i) {
                    const std::uint16_t r = rooms->Raum[i];
                    if (!p.room(r) || std::find(seen.begin(), seen.begin() + taken, r) != seen.begin() + taken)
                        continue;
                    seen[taken++] = r;
                    if (!f.empty())
                        f += '|';
                    f += roomName(r);
                }
            }
            w.finish(7);
        }
    }
    // Writes one day as a list of periods with a bar between each two. The bars are written for
    // empty periods and those without a slot too, so position tells the period: with three periods
    // and an item only in the second, the field is "|item|".
    auto dayItems = [&](std::string& f, std::size_t d, auto&& itemAt) {
        for (std::size_t per = 1; per <= periods; ++per) {
            if (per > 1)
                f += '|';
            if (const std::size_t slot = p.slotAt(d, per))
                f += itemAt(slot);
        }
    };
    // Each class gets a PKS line, even without any special hours. Unit entries in its plan are
    // passed over here, as the PL lines already name the class.
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        const tkla2* k = p.schoolClass(n);
        if (!k)
            continue;
        w.set(1, "PKS");
        w.set(2, k->Kuerzel);
        for (std::size_t d = 1; d <= days; ++d)
            dayItems(w[static_cast<int>(d + 2)], d, [&](std::size_t slot) {
                const std::int16_t* e = valueAtSlot(k->Plan, slot);
                return e && *e < 0 && *e != kTemporaryMarkEntry ? specialHourName(*e) : std::string_view{};
            });
        w.finish(static_cast<int>(days + 2));
    }
    for (std::size_t n = 1; n <= p.RaeumeZahl; ++n) {
        const TRaum* r = p.room(n);
        if (!r)
            continue;
        w.set(1, "PRS");
        w.set(2, r->Kuerzel);
        for (std::size_t d = 1; d <= days; ++d)
            dayItems(w[static_cast<int>(d + 2)], d, [&](std::size_t slot) {
                const TRaumbelegung* b = valueAtSlot(r->Belegung, slot);
                if (!b)
                    return std::string_view{};
                // Tested ahead of the sign, so that the mark is not looked up as a special hour.
                if (b->Lehrer == kTemporaryMarkEntry)
                    return std::string_view{};
                if (b->Lehrer < 0)
                    return specialHourName(b->Lehrer);
                // A teacher is named only if the room is occupied more than once in this slot.
                // Single occupation leaves the period empty, and the PL lines give the rooms in
                // field 6.
                if (b->Lehrer > 0 && b->Anzahl > 1)
                    return teacherName(static_cast<std::size_t>(b->Lehrer));
                return std::string_view{};
            });
        w.finish(static_cast<int>(days + 2));
    }
}

// Writes nothing unless the settings ask for pupils. First and last names go through the scrambler
// when that is switched on, while class, courses and subjects are written as they are.
void PlanTextWriter::pupils()
{
    if (!s.writePupils)
        return;
    for (std::size_t n = 1; n <= p.SchuelerZahl; ++n) {
        const TSchueler* pupil = p.pupil(n);
        if (!pupil)
            continue;
        tag("D", n);
        w.set(2, remark(pupil->Name, s.scramblePupilNames));
        w.set(3, remark(pupil->Vorname, s.scramblePupilNames));
        w.set(4, pupil->Klasse);
        w.setInt(5, pupil->Jahrgang);
        w.set(6, pupil->Geschlecht == 1 ? "M" : "W");
        w.set(7, pupil->Kurse[3]);
        w.set(8, pupil->Kurse[4]);
        // Up to the last course set, so that a gap does not lose the courses after it.
        auto courses = [&](int field, std::size_t first, std::size_t last) {
            // Drops empty courses from the end only: "a", empty, "b", empty becomes "a||b". With
            // no course set, last ends at first-1 and the field stays empty. The count is
            // unsigned, so this needs first to be at least 1, and the calls below start at 5, 9
            // and 12.
            while (last >= first && pupil->Kurse[last].empty())
                --last;
            std::string& f = w[field];
            for (std::size_t i = first; i <= last; ++i) {
                if (i > first)
                    f += '|';
                f += pupil->Kurse[i].view();
            }
        };
        courses(9, 5, 8);
        courses(10, 9, 11);
        courses(11, 12, 13);
        if (!IsSetEmpty(pupil->Faecher))
            w.set(12, EncodeSelectionSet(p, pupil->Faecher, EntityKind::Subjects));
        w.finish(12);
    }
}

// Each part appends its lines as it runs, so the order of these calls is the order of the file,
// and header() has to be first because it writes the opening line. The buffer is moved out at the
// end, which leaves the writer used up.
std::string PlanTextWriter::build()
{
    header();
    week();
    teachers();
    rooms();
    subjects();
    schoolTypes();
    classes();
    specialHoursAndFilters();
    supervisions();
    couplingsAndUnits();
    conditionsAndLists();
    placedPlan();
    pupils();
    return std::move(out);
}

} // namespace

// The caller's plan is not changed, since the default week goes into a copy. If the copy cannot be
// made, the plan is written as it stands, without days or periods.
std::string BuildPlanText(const tdaten2& plan, const PlanFileSettings& settings)
{
    // A plan without days or periods reads back with the default week, and the reader tells a
    // whole file from a cut one by the day tables at its end; so such a plan is written with
    // the week it will be read with.
    if (plan.TageZahl == 0 || plan.StundenProTag == 0) {
        auto withWeek = std::make_unique<tdaten2>();
        InitPlanData(*withWeek);
        if (CopyPlanData(plan, *withWeek)) {
            SetDefaultWeek(*withWeek);
            // The text is complete before the copy goes out of scope, which matters because the
            // writer only refers to it.
            return PlanTextWriter(*withWeek, settings).build();
        }
    }
    return PlanTextWriter(plan, settings).build();
}

// Compares what a file would hold, not the memory. Scrambling is off and pupils are included, so
// differences in remarks, names and courses count. Both sides use the same core hour limit, so it
// has no influence. Plans that differ only in something the text cannot show, such as wishes of +7
// and +8, count as alike.
bool PlansWriteAlike(const tdaten2& a, const tdaten2& b)
{
    PlanFileSettings settings;
    settings.scrambleRemarks = settings.scramblePupilNames = false;
    settings.writePupils = true;
    return BuildPlanText(a, settings) == BuildPlanText(b, settings);
}

std::string BuildCurriculumText(const tdaten2& plan)
{
    // The default settings are a temporary that lives until the end of this statement, which is
    // long enough for the writer's reference to it.
    return PlanTextWriter(plan, PlanFileSettings{}).curriculumOnly();
}

// Takes a snapshot of the program's state. The core hour limit is kept beside the user settings
// there, and it ends up in the MP line.
PlanFileSettings CurrentPlanFileSettings()
{
    PlanFileSettings settings;
    settings.scrambleRemarks = programState().Settings.Crypt;
    settings.scramblePupilNames = programState().Settings.CryptS;
    settings.writePupils = programState().Settings.schuelerabspeichern;
    settings.coreHourLimit = programState().Kernstundengrenze;
    return settings;
}

bool WritePlanTextFile(const tdaten2& plan, const std::filesystem::path& file)
{
    return WritePlanTextFile(plan, file, CurrentPlanFileSettings());
}

bool WritePlanTextFile(const tdaten2& plan, const std::filesystem::path& file, const PlanFileSettings& settings)
{
    return WritePlanTextFileCause(plan, file, settings).empty();
}

// An empty result means success, which is what the overload returning bool tests for. On failure
// the result is the reason as text.
std::string WritePlanTextFileCause(const tdaten2& plan, const std::filesystem::path& file,
                                   const PlanFileSettings& settings)
{
    // An empty path is reported with the system's text for a file that does not exist, before any
    // work goes into building the plan text.
    if (file.empty())
        return platform::describeErrno(ENOENT);
    // The text is finished in memory before the file is touched, and the atomic write replaces the
    // old file as a whole, so a failure does not leave half a plan in its place.
    const platform::FileResult written = platform::writeFileAtomically(file, BuildPlanText(plan, settings));
    return written ? std::string() : written.error;
}

} // namespace korva
