// The plan file reader: reading the lines in order, the phases, the fix-ups after the week and
// after the base data, and the repair passes at the end.
#include "planfile/plan_text_reader.h"

#include "planfile/plan_text_encoding.h"
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_reader_impl.h"
#include "planfile/pupil_lists.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/selection_sets.h"
#include "plandata/program_state.h"
#include "plandata/supervision_duties.h"
#include "plandata/supervision_times.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/files.h"

#include <algorithm>

namespace korva {

namespace {

// More messages than anybody reads; a damaged file must not fill the memory with them.
constexpr std::size_t kMaxMessages = 5000;

// Returns the address of the slot's entry, or null when the slot lies beyond the array. Slot 0
// passes this test, so callers must rule it out themselves, as PlacePlanEntryFromFile does at its
// start.
template <class T>
T* atSlot(SlotArray<T>& values, std::size_t slot)
{
    return slot < values.size() ? &values[slot] : nullptr;
}

} // namespace

PlanTextReader::PlanTextReader(tdaten2& plan, std::vector<std::string>* messages)
    : m_plan(plan), m_messages(messages)
{
}

// Without a message list nothing is counted or kept. With one, messages 1 to 5000 are stored,
// number 5001 becomes the closing note that further ones are not shown, and later ones are
// dropped, so this method adds at most 5001 entries.
void PlanTextReader::report(std::string text)
{
    if (!m_messages)
        return;
    ++m_messageCount;
    if (m_messageCount <= kMaxMessages)
        m_messages->push_back(std::move(text));
    else if (m_messageCount == kMaxMessages + 1)
        m_messages->push_back("Weitere Fehlermeldungen werden nicht angezeigt");
}

// Empties the plan, then takes the text line by line: the first line must start with the plan file
// header, later ones are split into fields and go to dispatch. Afterwards it makes up for fix-ups
// that no line triggered and runs endPasses. False means a refused header and leaves an
// initialised, empty plan. A text without a single line does not meet the header test: it is
// marked incomplete, gets the default week and still returns true.
bool PlanTextReader::read(std::string_view text)
{
    FreePlanData(m_plan);
    InitPlanData(m_plan);
    programState().Grossklein = true;

    // Only the T and S lines of the file define days and periods.
    tdaten2& p = m_plan;
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        p.Tage[d] = TTag{};
        for (std::size_t per = 1; per <= kMaxStunden; ++per)
            p.Stundenart[d][per] = kStundenartUnbenutzt;
    }
    for (std::size_t per = 1; per <= kMaxStunden; ++per)
        p.Stunden[per] = TStunde{};
    // weekFixups tests these two counts: if either is still zero by then, the default week is put
    // in.
    p.StundenProTag = 0;
    p.TageZahl = 0;

    LineFields fields;
    bool first = true;
    bool crLfFile = false;
    std::size_t lastRecordLine = 0;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        ++m_lineNumber;
        bool lineEndCut = end == std::string_view::npos;
        if (lineEndCut) {
            text = {};
        } else {
            // CR LF counts as one line end, but a lone CR or a lone LF ends a line too. Without
            // this test, line numbers in messages would count a CR LF file twice.
            const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            // The first line decides how a lone CR at the end is judged later: in a file that uses
            // plain CR throughout, such a CR is a proper line end.
            if (first)
                crLfFile = crLf;
            // The writer ends every line with CR LF: a lone CR at the very end lost its LF.
            lineEndCut = crLfFile && !crLf && text[end] == '\r' && end + 1 == text.size();
            text.remove_prefix(end + (crLf ? 2 : 1));
        }
        if (first) {
            first = false;
            // Just the beginning is compared, so the header line may carry more text after the
            // fixed part.
            if (line.substr(0, kPlanFileHeader.size()) != kPlanFileHeader) {
                FreePlanData(m_plan);
                InitPlanData(m_plan);
                return false;
            }
        } else {
            SplitLineFields(line, fields);
            // Blank lines and lines with an empty first field are skipped but still counted, so
            // line numbers match the file. The test also guarantees dispatch a tag with at least
            // one character, which it needs for tag[0].
            if (fields.count != 0 && !fields[1].empty()) {
                m_tag = fields[1];
                lastRecordLine = m_lineNumber;
                dispatch(fields, line);
                m_tag = {};
            }
        }
        // The cut line has already been dispatched, so whatever it still contained stays in the
        // plan; the message warns that its last field may be shortened.
        if (lineEndCut && !line.empty())
            reportIncomplete("Zeile " + std::to_string(m_lineNumber) + " endet ohne Zeilenende.");
    }
    m_tag = {};
    // The table check has to run before the fix-ups below, because they may put in a default week,
    // and its days would then be missed as AV lines. It is skipped once the file is known to be
    // incomplete, so the same cut is not reported twice.
    if (m_lineNumber == 0)
        reportIncomplete("Sie ist leer.");
    else if (!m_incomplete)
        checkEndOfTables(std::max(lastRecordLine, m_lineNumber));

    if (programState().ProgrammArt == 1 && !m_ambiguityNotice.empty()) {
        platform::Message box;
        box.text = "Wegen gleicher K\xFCrzel gibt es Uneindeutigkeiten.\r"
                   "Sie sollten die K\xFCrzel in den Grunddaten \xE4ndern und die genannten Raumbelegungen pr\xFC"
                   "fen.\r" + m_ambiguityNotice;
        platform::dialogs().message(box);
    }
    // Also when the placement lines came before any base line: the plan needs a whole week.
    if (!m_weekFixed)
        weekFixups();
    if (m_phase < PhasePlacement)
        placementFixups();
    // Runs after both fix-ups, since it works with resolved numbers, a complete week and the
    // placements.
    endPasses();
    return true;
}

// The flag is set even when there is no message list or the list is full, so callers can rely on
// incomplete() without reading messages.
void PlanTextReader::reportIncomplete(std::string_view text)
{
    m_incomplete = true;
    report("Die Plandatei ist unvollst\xE4ndig: " + std::string(text));
}

// Compares the number of days, classes and rooms that had their line with the counts in the plan.
// Just the first short table is reported, in the order AV, PKS, PRS, as a cut in one table leaves
// the later ones short as well. With 5 days and AV lines for 3 of them, the message says 3 of 5
// and the other two tables are not mentioned.
void PlanTextReader::checkEndOfTables(std::size_t lastLine)
{
    // The writer writes these tables for every day, class and room and writes them last, so
    // wherever a file was cut at a line end, one of them is short.
    auto shortTable = [&](std::size_t read, std::size_t announced, std::string_view name, std::string_view each) {
        reportIncomplete("Sie endet in Zeile " + std::to_string(lastLine) + " nach " + std::to_string(read) + " von " +
                         std::to_string(announced) + " " + std::string(name) + "-Zeilen (eine je " + std::string(each) +
                         ").");
    };
    // Counts marked entries from 1 to count; entry 0 is unused. Marks are counted instead of
    // lines, so a repeated line for the same day, class or room does not hide a missing one.
    auto covered = [](const auto& seen, std::size_t count) {
        std::size_t n = 0;
        for (std::size_t i = 1; i <= count && i < seen.size(); ++i)
            n += seen[i] ? 1 : 0;
        return n;
    };
    const tdaten2& p = m_plan;
    const std::size_t days = std::min<std::size_t>(p.TageZahl, kMaxTage);
    // Without days the default week is made after the last line; the writer wrote at least one.
    if (const std::size_t n = covered(m_presetDays, days); days == 0 || n < days)
        shortTable(n, std::max<std::size_t>(days, 1), "AV", "Tag");
    else if (const std::size_t k = covered(m_classesWithLine, p.KlassenZahl); k < p.KlassenZahl)
        shortTable(k, p.KlassenZahl, "PKS", "Klasse");
    else if (const std::size_t r = covered(m_roomsWithLine, p.RaeumeZahl); r < p.RaeumeZahl)
        shortTable(r, p.RaeumeZahl, "PRS", "Raum");
}

// Chooses the reader by the first letter of the tag, then by its longer prefixes. The phase only
// moves forward, from header to base data to placement, and a line that belongs to an earlier
// phase is dropped: W, T, S and E lines silently, other base data with a message.
void PlanTextReader::dispatch(const LineFields& f, std::string_view raw)
{
    const std::string_view tag = f[1];
    auto startsWith = [&](std::string_view prefix) { return tag.substr(0, prefix.size()) == prefix; };
    switch (tag[0]) {
    case 'W':
        if (m_phase > PhaseHeader)
            return;
        if (tag == "W")
            readTitles(f);
        else if (tag == "WP")
            readScrambleFlags(f);
        else if (tag == "WI")
            readPlanInfo(f);
        else
            reportLine(" Ung\xFCltige Kennung");
        m_phase = PhaseHeader;
        return;
    case 'T':
        // TR must be tested before the plain T line. It belongs to the base data and therefore
        // closes the week: T day lines and S lines after it are ignored.
        if (startsWith("TR")) {
            if (m_phase > PhaseBase)
                return;
            enterBasePhase();
            readTimeGridDay(f);
        } else if (m_phase <= PhaseHeader) {
            readDay(f);
        }
        return;
    case 'S':
        if (m_phase <= PhaseHeader)
            readPeriod(f);
        return;
    // School lines are accepted up to the base phase but do not start it, so day and period lines
    // may still follow them.
    case 'E':
        if (m_phase <= PhaseBase)
            readSchool(f);
        return;
    // M and D lines are taken in any phase and leave the phase as it is.
    case 'M':
        if (tag == "MP")
            readNoon(f);
        return;
    case 'D':
        readPupil(f);
        return;
    case 'P':
        // Done before the second letter is looked at, so even an unknown P tag ends the base data.
        // After a line "PX", a class line is reported as out of order.
        enterPlacementPhase();
        if (startsWith("PL"))
            readTeacherSlot(f);
        else if (startsWith("PK"))
            readClassSpecialHours(f);
        else if (startsWith("PR"))
            readRoomOccupants(f);
        else
            reportLine(" Ung\xFCltige Kennung");
        return;
    // These letters share the order check and the second switch below. A letter that is added
    // there must be listed here as well, or it ends in the default branch as an invalid tag.
    case 'A': case 'B': case 'C': case 'F': case 'G': case 'J': case 'K': case 'L':
    case 'O': case 'Q': case 'R': case 'U': case 'V': case 'X': case 'Y': case 'Z':
        break;
    default:
        reportLine(" Ung\xFCltige Kennung");
        return;
    }

    // Base data.
    if (m_phase > PhaseBase) {
        // By now placementFixups has resolved the forward references, renumbered the lists and
        // built the coupling rings. A record read after that would keep unresolved numbers, so it
        // is refused.
        reportLine(" Fehler in der Reihenfolge");
        return;
    }
    enterBasePhase();
    // The longer prefixes come first and the plain record is the fallback, so a tag with an
    // unlisted second letter is read as the plain record: "KX" goes to readClass.
    switch (tag[0]) {
    case 'A': startsWith("AV") ? readPresencePresets(f) : readSupervision(f); break;
    case 'B': readCondition(f); break;
    case 'C': startsWith("CT") ? readSchoolTypes(f) : readCurriculum(f); break;
    case 'F': startsWith("FQ") ? readTimeWishes(f, EntityKind::Subjects) : readSubject(f); break;
    case 'G': readSubjectRoomGroup(f); break;
    case 'J': readCoupling(f); break;
    case 'K':
        if (startsWith("KB"))
            readRemarks(f, EntityKind::Classes);
        else if (startsWith("KQ"))
            readTimeWishes(f, EntityKind::Classes);
        else if (startsWith("KD"))
            readLessonForms(f);
        else if (startsWith("KG"))
            readGroup(f, EntityKind::Classes);
        else
            readClass(f);
        break;
    case 'L':
        if (startsWith("LB"))
            readRemarks(f, EntityKind::Teachers);
        else if (startsWith("LC"))
            readTeacherInfos(f);
        else if (startsWith("LQ"))
            readTimeWishes(f, EntityKind::Teachers);
        else if (startsWith("LG"))
            readGroup(f, EntityKind::Teachers);
        else
            readTeacher(f);
        break;
    case 'O': readSupervisionPlace(f); break;
    case 'Q': readWishTable(f); break;
    case 'R':
        if (startsWith("RQ"))
            readTimeWishes(f, EntityKind::Rooms);
        else if (startsWith("RG"))
            readGroup(f, EntityKind::Rooms);
        else
            readRoom(f);
        break;
    case 'U': readUnit(f); break;
    // The person list reader gets the whole line instead of the split fields.
    case 'V': readPersonList(raw); break;
    case 'X': readSpecialHour(f); break;
    case 'Y': readTimeFilter(f); break;
    case 'Z': readSupervisionTime(f); break;
    }
}

// Runs weekFixups at the first base line and not again, so duplicate days and periods are gone and
// the slots are numbered before base data is read.
void PlanTextReader::enterBasePhase()
{
    if (m_phase < PhaseBase) {
        weekFixups();
        m_phase = PhaseBase;
    }
}

// Runs placementFixups at the first P line, when the base data is complete, so that placements
// find final unit numbers and coupling rings.
void PlanTextReader::enterPlacementPhase()
{
    if (m_phase < PhasePlacement) {
        placementFixups();
        m_phase = PhasePlacement;
    }
}

// Settles the week: removes duplicate periods and days, falls back to the default week, numbers
// the slots, sets up time grid 0 and builds the slot labels. The order matters, because slot
// numbers, grid and labels all follow from the final days and periods.
void PlanTextReader::weekFixups()
{
    m_weekFixed = true;
    tdaten2& p = m_plan;
    // A later period (day) with the name of another one is removed, with its kinds and breaks.
    for (std::size_t per = std::min<std::size_t>(p.StundenProTag, kMaxStunden); per >= 1; --per) {
        const std::string name(p.Stunden[per].Kuerzel);
        if (name.empty() || !FindEntityByShortName(p, EntityKind::Periods, name, per))
            continue;
        report("Stundenk\xFCrzel " + name + " kommt mehrfach vor und wird entfernt");
        const std::size_t last = std::min<std::size_t>(p.StundenProTag, kMaxStunden);
        for (std::size_t q = per; q < last; ++q) {
            p.Stunden[q] = p.Stunden[q + 1];
            for (std::size_t d = 1; d <= kMaxTage; ++d)
                p.Stundenart[d][q] = p.Stundenart[d][q + 1];
        }
        p.Stunden[last] = TStunde{};
        for (std::size_t d = 1; d <= kMaxTage; ++d) {
            p.Stundenart[d][last] = kStundenartUnbenutzt;
            const std::uint32_t mask = p.Tage[d].Pausen;
            // Bit per-1 of the break mask belongs to period per. Bits below the removed period
            // stay, its own bit is dropped and the higher ones move down by one. Removing period 3
            // from mask 1101 (periods 1, 3 and 4) keeps 01, moves the top bit to 100 and gives
            // 101: period 1 and the former period 4, now 3.
            const std::uint32_t below = mask & ((1u << (per - 1)) - 1u);
            p.Tage[d].Pausen = below | ((mask >> per) << (per - 1));
        }
        --p.StundenProTag;
    }
    for (std::size_t d = std::min<std::size_t>(p.TageZahl, kMaxTage); d >= 1; --d) {
        const std::string name(p.Tage[d].Kuerzel);
        if (name.empty() || !FindEntityByShortName(p, EntityKind::Days, name, d))
            continue;
        report("Tagk\xFCrzel " + name + " kommt mehrfach vor und wird entfernt");
        const std::size_t last = std::min<std::size_t>(p.TageZahl, kMaxTage);
        for (std::size_t q = d; q < last; ++q) {
            p.Tage[q] = p.Tage[q + 1];
            p.Stundenart[q] = p.Stundenart[q + 1];
            // The grid 0 times wait here by day number until the grid exists, so they have to move
            // with their day.
            m_grid0Times[q] = std::move(m_grid0Times[q + 1]);
        }
        p.Tage[last] = TTag{};
        p.Stundenart[last].fill(kStundenartUnbenutzt);
        m_grid0Times[last].clear();
        --p.TageZahl;
    }
    // Either count being zero is enough: a file with days but no periods also gets the whole
    // default week.
    if (p.TageZahl == 0 || p.StundenProTag == 0) {
        SetDefaultWeek(p);
        report("Fehlende Tag- und Stundenangaben werden durch Standardwerte ersetzt");
    }
    RenumberSlots(p);
    UpdateMorningHours(p);
    // The day times can be applied only once grid 0 exists. If it cannot be created they are not
    // applied, and endPasses tries once more to create the grid.
    if (CreateTimeGrid(p, 0)) {
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            if (!m_grid0Times[d].empty())
                ApplyTimeGridDayTimes(p, m_grid0Times[d], static_cast<int>(d), 0);
    } else {
        report("Hauptzeitraster kann nicht angelegt werden");
    }
    buildSlotLabels();
}

// Turns what the base lines left open into final numbers: deferred names, file numbers of lists
// and filters, partial classes, supervised units and coupling rings. It needs the complete base
// data and must run before anything is placed, because placing follows the rings built here.
void PlanTextReader::placementFixups()
{
    tdaten2& p = m_plan;
    // The labels are still missing when a P line arrives before any base line, since weekFixups
    // has not run then.
    if (m_slotLabels.empty())
        buildSlotLabels();
    buildSpecialHourNames();

    CompactSubjectRoomGroups(p);

    // Names that referred forward: unit triples first, then the others by their kind.
    for (std::size_t i = 1; i <= m_refs.size(); ++i) {
        ForwardReferences::Entry& e = m_refs.entry(i);
        if (e.kind == EntityKind::Units)
            e.resolved = parseUnitTriple(e.name);
    }
    // Classes, teachers, rooms and subjects are looked up in the reader's own name tables, other
    // kinds in the plan. The range test relies on those four kinds lying together between Classes
    // and Subjects. A name still unknown here resolves to 0.
    for (std::size_t i = 1; i <= m_refs.size(); ++i) {
        ForwardReferences::Entry& e = m_refs.entry(i);
        if (e.kind == EntityKind::Units)
            continue;
        e.resolved = e.kind >= EntityKind::Classes && e.kind <= EntityKind::Subjects
                         ? findName(static_cast<TKLRArt>(e.kind), e.name)
                         : FindEntityByShortName(p, static_cast<TKLRArt>(e.kind), e.name);
    }

    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        tkla2* k = p.schoolClass(n);
        if (!k)
            continue;
        // Until now these fields hold either a real number or the deferred flag with an entry
        // number from findOrDefer; resolve turns the second form into the number found above.
        k->Klassenraum = resolve(k->Klassenraum);
        k->Klassenleiter = resolve(k->Klassenleiter);
        k->Klassenleiter2 = resolve(k->Klassenleiter2);
        k->Stammklasse = resolve(k->Stammklasse);
        if (k->Stammklasse == n)
            k->Stammklasse = 0; // a class cannot be a partial class of itself
    }
    // Enters each partial class at the first free place of its main class, with entry 0 unused. If
    // no place is free, the partial class loses its link too, so that both sides agree.
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n) {
        tkla2* k = p.schoolClass(n);
        tkla2* main = k ? p.schoolClass(k->Stammklasse) : nullptr;
        if (!main)
            continue;
        auto slot = std::find(main->Teilklassen.begin() + 1, main->Teilklassen.end(), 0);
        if (slot == main->Teilklassen.end()) {
            report(k->Kuerzel + " Stammklasse " + main->Kuerzel + " hat bereits zu viele Teilklassen");
            k->Stammklasse = 0;
        } else {
            *slot = static_cast<std::uint16_t>(n);
        }
    }

    // Translates a list number from the file into the number the list has in the plan. It also
    // demands the right sort of list, Art 2 for subjects and Art 1 for units; a missing or wrong
    // list gives 0.
    auto renumberList = [&](std::uint16_t number, std::uint8_t art) -> std::uint16_t {
        if (number == 0 || number > kMaxPersonenlisten)
            return 0;
        const std::uint16_t list = m_listNumbers[number];
        const TPersonenliste* l = p.personList(list);
        return l && l->Art == art ? list : 0;
    };
    for (std::size_t n = 1; n <= p.FaecherZahl; ++n) {
        TFach* f = p.subject(n);
        if (!f)
            continue;
        f->Fachgruppe = resolve(f->Fachgruppe);
        f->Fakultas = renumberList(f->Fakultas, 2);
        // The collision subjects were kept as text until now because they can name subjects that
        // come later in the file.
        if (!m_collisionSubjects[n].empty())
            decodeSet(m_collisionSubjects[n], EntityKind::Subjects, f->Kollisionsfaecher);
    }
    for (std::size_t n = 1; n <= p.EinheitenZahl; ++n) {
        TEinheit* e = p.unit(n);
        if (!e)
            continue;
        // ZeitvorgabeWert is a filter number only under this setting; with any other setting it
        // must not be translated.
        if (e->Zeitvorgabe == TimeSetting::Zeitfilter)
            e->ZeitvorgabeWert = e->ZeitvorgabeWert >= 1 && e->ZeitvorgabeWert <= kMaxZeitfilter
                                     ? m_filterNumbers[e->ZeitvorgabeWert]
                                     : 0;
        // A unit outside a coupling is a ring of one, pointing to itself. The coupling loop below
        // relinks only units whose coupling survives.
        e->Ringnachfolger = static_cast<std::uint16_t>(n);
        e->Schuelerliste = renumberList(e->Schuelerliste, 1);
        // Partners that cannot be found leave no gap in the packed list.
        std::array<std::uint16_t, 5> partners{};
        std::size_t count = 0;
        for (std::size_t i = 1; i <= 4; ++i) {
            const std::uint16_t partner = resolve(e->Betreut[i]);
            if (partner && p.unit(partner))
                partners[++count] = partner;
        }
        // The packed list is written back whole: partners 7, not found, 9 become 7, 9, 0, 0.
        // checkSupervisedPairs depends on this, since it takes an empty first entry to mean no
        // partners at all.
        e->Betreut = partners;
        e->Bedingung = resolve(e->Bedingung);
    }

    for (std::size_t n = 1; n <= p.BedingungenZahl; ++n)
        if (TBedingung* b = p.condition(n))
            for (std::size_t i = 1; i <= 6; ++i)
                b->Einheiten[i] = resolve(b->Einheiten[i]);

    // Coupling rings: the units carrying the same coupling, in descending order.
    std::vector<std::vector<std::uint16_t>> members(p.KopplungenZahl + 1u);
    for (std::size_t n = 1; n <= p.EinheitenZahl; ++n)
        if (const TEinheit* e = p.unit(n); e && e->Kopplung >= 1 && e->Kopplung <= p.KopplungenZahl)
            members[e->Kopplung].push_back(static_cast<std::uint16_t>(n));
        else if (e)
            p.Einheiten[n]->Kopplung = 0;
    for (std::size_t k = 1; k <= p.KopplungenZahl; ++k) {
        const std::vector<std::uint16_t>& units = members[k];
        auto uncouple = [&] {
            for (std::uint16_t u : units)
                p.Einheiten[u]->Kopplung = 0;
        };
        // A coupling needs at least two units, so a single one is set free without a message.
        if (units.size() <= 1) {
            uncouple();
            continue;
        }
        TAuswahlMenge set;
        for (std::uint16_t u : units)
            IncludeSetMember(u, set);
        const std::uint16_t differences = CompareUnitSettings(p, set, programState().Settings);
        // A different number of weekly hours dissolves the coupling, because its units are placed
        // together. Other differences are reported and the coupling stays.
        if (differences & SettingDifference::Wochenstunden) {
            report(GetCouplingName(p, k) + " Kopplung mit unterschiedlicher Stundenzahl nicht m\xF6glich");
            uncouple();
            continue;
        }
        if (differences != 0)
            report(GetCouplingName(p, k) + " Unsaubere Kopplungsparameter sollten korrigiert werden!");
        // Every unit points to the one before it and the first to the last, which closes the ring.
        // Units 4, 9, 12 give 12 to 9, 9 to 4 and 4 to 12.
        for (std::size_t i = 0; i < units.size(); ++i)
            p.Einheiten[units[i]]->Ringnachfolger = units[i == 0 ? units.size() - 1 : i - 1];
        checkSupervisedPairs(units, static_cast<std::uint16_t>(k));
    }
    // Has to wait for the end of the loop, since couplings lose their units in it and the loop
    // goes by coupling number.
    RemoveUnusedCouplings(p);
}

// Checks the supervision links inside one coupling. It expects Kopplung to be set and the
// references in Betreut to be resolved, so it is called after both.
void PlanTextReader::checkSupervisedPairs(const std::vector<std::uint16_t>& units, std::uint16_t coupling)
{
    // A pair needs both units in the coupling, opposite marks and each naming the other. A unit
    // that loses its marks can break its partner's pair in turn, so the check repeats until
    // nothing changes.
    tdaten2& p = m_plan;
    // Kept across the passes so that a unit is named in one message at most, however often it is
    // changed.
    std::vector<bool> reported(units.size(), false);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t n = 0; n < units.size(); ++n) {
            const std::uint16_t u = units[n];
            TEinheit& e = *p.Einheiten[u];
            if (!(e.Flags & 0x300))
                continue;
            bool problem = false;
            // A copy, because unlinking may change e.Betreut while the loop is still going through
            // it.
            const std::array<std::uint16_t, 5> partners = e.Betreut;
            for (std::size_t i = 1; i <= 4; ++i) {
                const std::uint16_t partner = partners[i];
                if (!partner)
                    continue;
                const TEinheit* other = p.unit(partner);
                // The XOR is 0x300 only if the two units differ in both mark bits: 0x100 against
                // 0x200 passes, 0x100 against 0x100 gives 0 and fails.
                const bool paired = other && other->Kopplung == coupling && ((e.Flags ^ other->Flags) & 0x300) == 0x300
                                    && std::find(other->Betreut.begin() + 1, other->Betreut.end(), u) != other->Betreut.end();
                if (!paired) {
                    UnlinkBetreutUnits(p, u, partner);
                    problem = true;
                }
            }
            // With no partner left the marks mean nothing and are cleared. Later passes then skip
            // the unit, and a partner that still relied on its mark fails the next pass.
            if (e.Betreut[1] == 0) {
                e.Flags &= static_cast<std::uint16_t>(~0x300u);
                problem = true;
            }
            if (problem) {
                changed = true;
                if (!reported[n])
                    report(FormatUnitShortText(p, u) + " Betreuungsbezug nicht herstellbar");
                reported[n] = true;
            }
        }
    }
}

// Final pass over the whole plan, run once all lines are read: it resolves the teachers' rooms,
// clears references that point nowhere, cleans up the lists, recounts hours and repairs the time
// grids.
void PlanTextReader::endPasses()
{
    tdaten2& p = m_plan;
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n)
        if (TLehrer* t = p.teacher(n))
            t->Lehrerraum = m_teacherRooms[n].empty() ? 0 : FindEntityByNamePrefix(p, EntityKind::Rooms, m_teacherRooms[n]);
    SetNoonBounds(p);
    RecountRoomOccupancy(p);
    ScaleTeacherValuesForFile(p, -1);

    // References beyond the counts of what the file held point nowhere.
    for (std::size_t n = 1; n <= p.KlassenZahl; ++n)
        if (tkla2* k = p.schoolClass(n); k && k->Schultyp > p.SchultypenZahl)
            k->Schultyp = 0;
    for (std::size_t n = 1; n <= p.LehrerZahl; ++n)
        if (TLehrer* t = p.teacher(n); t && t->Raumgruppe > p.RaumgruppenZahl)
            t->Raumgruppe = 0;
    for (std::size_t n = 1; n <= p.FaecherZahl; ++n)
        if (TFach* f = p.subject(n); f && f->Fachraumgruppe > p.FachraumgruppenZahl)
            f->Fachraumgruppe = 0;
    for (std::size_t n = 1; n <= p.EinheitenZahl; ++n) {
        TEinheit* e = p.unit(n);
        if (!e)
            continue;
        if (e->Fachraumgruppe > p.FachraumgruppenZahl)
            e->Fachraumgruppe = 0;
        if (e->Zeitwunschtabelle > p.ZeitwunschtabellenZahl)
            e->Zeitwunschtabelle = 0;
    }

    decodePersonLists();
    closePupilGaps();
    // Which lists are in use is known by now: placementFixups has set the list numbers of units
    // and subjects.
    DeleteUnusedPupilLists(p);
    DeleteUnusedTeacherLists(p);
    RecountPlacedHours(p);
    NormalizeHourTimes(p);
    ConvertSupervisionTimes(p);

    p.ZeitrasterAktiv = 0;
    // Grid 0 is required; without it the other grids are neither created nor repaired. Missing
    // grids up to the highest number are created first, and the overlaps come last because they
    // depend on the repaired times.
    if (p.timeGrid(0) || CreateTimeGrid(p, 0)) {
        for (std::int32_t g = 0; g <= std::min<std::int32_t>(p.ZeitrasterMax, kMaxZeitraster); ++g)
            if (!p.timeGrid(g) && !CreateTimeGrid(p, g))
                report(" Fehlendes Zeitraster" + std::to_string(g) + " kann nicht angelegt werden.");
        CheckClassTimeGrids(p);
        for (std::int32_t g = 0; g <= std::min<std::int32_t>(p.ZeitrasterMax, kMaxZeitraster); ++g)
            RepairTimeGridTimes(p, g);
        ComputeTimeGridOverlaps(p);
    } else {
        report("Das Zeitraster 0 kann nicht angelegt werden");
    }
}

// --- lookups ---

std::uint16_t PlanTextReader::findName(TKLRArt kind, std::string_view name) const
{
    switch (kind) {
    case EntityKind::Classes: return m_classes.find(name);
    case EntityKind::Teachers: return m_teachers.find(name);
    case EntityKind::Rooms: return m_rooms.find(name);
    case EntityKind::Subjects: return m_subjects.find(name);
    }
    return 0;
}

// Gives the number of a known name, or else the deferred flag combined with an entry number, which
// the caller stores in the same 16-bit field. placementFixups replaces it later, so a field filled
// from here must be resolved there. An empty name, or one that cannot be noted, gives 0.
std::uint16_t PlanTextReader::findOrDefer(TKLRArt kind, std::string_view name)
{
    // Cut to the length the name tables use, so that the deferred name is later searched for in
    // the same form.
    name = name.substr(0, SortedNameTable::kNameLength);
    if (name.empty())
        return 0;
    if (const std::uint16_t n = findName(kind, name))
        return n;
    const std::uint16_t entry = m_refs.defer(kind, name);
    return entry ? static_cast<std::uint16_t>(ForwardReferences::kDeferredFlag | entry) : 0;
}

// Enters the long and the short label of each slot, so findSlot accepts both. It has to be rebuilt
// whenever slots are renumbered, as weekFixups does.
void PlanTextReader::buildSlotLabels()
{
    m_slotLabels.clear();
    for (std::size_t s = 1; s <= std::min<std::size_t>(m_plan.SlotZahl, kMaxSlots); ++s) {
        // The first slot with a label wins, as in a search from slot 1 upward.
        m_slotLabels.emplace(FormatSlotLabel(m_plan, s), static_cast<std::uint16_t>(s));
        m_slotLabels.emplace(FormatSlotShortLabel(m_plan, s), static_cast<std::uint16_t>(s));
    }
}

std::uint16_t PlanTextReader::findSlot(std::string_view label) const
{
    auto it = m_slotLabels.find(label);
    return it == m_slotLabels.end() ? 0 : it->second;
}

// If two special hours share a name, the one with the lower number is found, because emplace keeps
// the first entry.
void PlanTextReader::buildSpecialHourNames()
{
    m_specialHourNames.clear();
    for (std::size_t n = 1; n <= std::min<std::size_t>(m_plan.SonderstundenMax, kMaxSonderstunden); ++n)
        if (!m_plan.Sonderstunden[n].Kuerzel.empty())
            m_specialHourNames.emplace(m_plan.Sonderstunden[n].Kuerzel, static_cast<std::uint16_t>(n));
}

std::uint16_t PlanTextReader::findSpecialHour(std::string_view name) const
{
    auto it = m_specialHourNames.find(name);
    return it == m_specialHourNames.end() ? 0 : it->second;
}

// Splits "teacher|subject|class" and looks the unit up in the order teacher, class, subject. In
// "AB|CD|5a" the bars are at 2 and 5, so the subject is the 2 characters from position 3. Any
// unknown part gives 0.
std::uint16_t PlanTextReader::parseUnitTriple(std::string_view text) const
{
    const size_t a = text.find('|');
    if (a == std::string_view::npos)
        return 0;
    const size_t b = text.find('|', a + 1);
    const std::string_view teacher = text.substr(0, a);
    const std::string_view subject = text.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
    const std::string_view klasse = b == std::string_view::npos ? std::string_view{} : text.substr(b + 1);
    const std::uint16_t t = m_teachers.find(teacher);
    const std::uint16_t f = m_subjects.find(subject);
    const std::uint16_t k = m_classes.find(klasse);
    return t && f && k ? m_units.find(t, k, f) : 0;
}

// Reads up to four triples of teacher, subject and class, with the same bar between names and
// between triples, so twelve names in a row at most. The three names must be known already; only
// the unit itself may come later in the file.
void PlanTextReader::parseSupervisedUnits(std::string_view text, TEinheit& unit)
{
    std::size_t next = 1;
    for (int triple = 0; triple < 4 && !text.empty(); ++triple) {
        std::string_view part[3];
        for (auto& name : part) {
            const size_t bar = text.find('|');
            name = text.substr(0, bar);
            text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
        }
        const std::uint16_t t = m_teachers.find(part[0]);
        const std::uint16_t f = m_subjects.find(part[1]);
        const std::uint16_t k = m_classes.find(part[2]);
        // A triple with an unknown name uses up one of the four turns but no place in Betreut, so
        // the list stays packed.
        if (!t || !f || !k)
            continue;
        std::uint16_t partner = m_units.find(t, k, f);
        if (!partner) {
            // The key is rebuilt in the form that parseUnitTriple takes apart again in
            // placementFixups.
            std::string key(part[0]);
            key += '|';
            key += part[1];
            key += '|';
            key += part[2];
            const std::uint16_t entry = m_refs.defer(EntityKind::Units, key);
            partner = entry ? static_cast<std::uint16_t>(ForwardReferences::kDeferredFlag | entry) : 0;
        }
        if (partner)
            unit.Betreut[next++] = partner;
    }
}

// Collects up to four different rooms from entry 1 on. Blank, unknown and repeated names take no
// place: "R1||R1|R2" gives two rooms, R1 and R2, if both are known.
TRaumliste PlanTextReader::parseRoomList(std::string_view text) const
{
    TRaumliste rooms;
    while (!text.empty() && rooms.Anzahl < 4) {
        const size_t bar = text.find('|');
        const std::string_view item = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
        if (item.find_first_not_of(' ') == std::string_view::npos)
            continue;
        const std::uint16_t r = m_rooms.find(item);
        if (!r || std::find(rooms.Raum.begin() + 1, rooms.Raum.begin() + 1 + rooms.Anzahl, r) !=
                      rooms.Raum.begin() + 1 + rooms.Anzahl)
            continue;
        rooms.Raum[++rooms.Anzahl] = r;
    }
    return rooms;
}

void PlanTextReader::decodeSet(std::string_view text, TKLRArt kind, TAuswahlMenge& set) const
{
    DecodeSelectionSet(m_plan, text, kind, set);
    // The complement form fills the whole set first; member 0 stands for nothing, and keeping it
    // would make the set read as "all" and be written differently the next time.
    if (text != "@")
        ExcludeSetMember(0, set);
}

// --- placing ---

int PlacePlanEntryFromFile(tdaten2& plan, int entry, std::size_t slot, std::size_t index, int kind)
{
    if (entry == 0 || slot == 0)
        return 0;
    if (!plan.isValidSlot(slot))
        return 2;
    auto entryOf = [&](SlotArray<std::int16_t>& entries) -> std::int16_t* { return atSlot(entries, slot); };

    if (entry < 0) {
        const int hour = -entry;
        if (hour > static_cast<int>(std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden)))
            return 2;
        std::int16_t* current = nullptr;
        if (kind == 1) {
            if (TLehrer* t = plan.teacher(index))
                current = entryOf(t->Plan);
        } else if (kind == 2) {
            if (tkla2* k = plan.schoolClass(index))
                current = entryOf(k->Plan);
        } else if (kind == 3) {
            if (TRaum* r = plan.room(index))
                if (TRaumbelegung* b = atSlot(r->Belegung, slot))
                    current = &b->Lehrer;
        }
        if (!current)
            return 2;
        if (*current == entry)
            return 1;
        if (*current != 0)
            return 2;
        if (hour == 6 || hour == 7) {
            // Staff-council and directorate hours belong to everybody with that function.
            const std::uint16_t function = hour == 6 ? 2 : 1;
            // Checked before anything is written: one busy teacher with that function refuses the
            // hour for the whole group.
            if (FindBusyFlaggedTeacher(plan, slot, function))
                return 2;
            SetFlaggedTeachersSpecialHour(plan, slot, entry, false);
            return 0;
        }
        *current = static_cast<std::int16_t>(entry);
        return 0;
    }

    const TEinheit* unit = plan.unit(static_cast<std::size_t>(entry));
    if (!unit)
        return 2;
    // Placing one unit places its whole ring, so later entries for the same coupling find the
    // teacher already holding one of its units. That counts as success and must not end as a
    // conflict in the check below.
    if (TLehrer* t = plan.teacher(unit->Lehrer)) {
        const std::int16_t* held = entryOf(t->Plan);
        if (held && *held > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), static_cast<std::size_t>(*held)))
            return 1;
    }
    bool possible = true;
    // First pass over the ring, checking without writing, so a refused coupling leaves the plan as
    // it was. Returning false stops the walk. It also proves that each teacher and class exists,
    // which the second pass relies on when it uses them without a null test.
    ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
        const TEinheit& m = *plan.Einheiten[u];
        TLehrer* t = plan.teacher(m.Lehrer);
        const std::int16_t* teacherEntry = t ? entryOf(t->Plan) : nullptr;
        if (!teacherEntry || *teacherEntry != 0) {
            possible = false;
            return false;
        }
        tkla2* k = plan.schoolClass(m.Klasse);
        const std::int16_t* classEntry = k ? entryOf(k->Plan) : nullptr;
        if (!classEntry) {
            possible = false;
            return false;
        }
        // Pseudo classes and pseudo units may share a slot that is taken, so for them the class
        // need not be free; the teacher still must be.
        if ((k->Klassenflags & ClassFlag::Pseudo) || IsPseudoUnit(plan, u))
            return true;
        // A real unit may go where the class holds a pseudo unit, but not onto another real unit
        // or a special hour, whose entry is negative.
        if (*classEntry != 0 && !(*classEntry > 0 && IsPseudoUnit(plan, static_cast<std::size_t>(*classEntry)))) {
            possible = false;
            return false;
        }
        return true;
    });
    if (!possible)
        return 2;
    ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
        const TEinheit& m = *plan.Einheiten[u];
        std::int16_t* teacherEntry = entryOf(plan.Lehrer[m.Lehrer]->Plan);
        // A teacher with several units in the ring keeps the first one entered; the others are
        // reached through the ring.
        if (*teacherEntry == 0)
            *teacherEntry = static_cast<std::int16_t>(u);
        tkla2& k = *plan.Klassen[m.Klasse];
        std::int16_t* classEntry = entryOf(k.Plan);
        if (*classEntry == 0) {
            *classEntry = static_cast<std::int16_t>(u);
        } else if (*classEntry > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(*classEntry), u)) {
            if (IsPseudoUnit(plan, static_cast<std::size_t>(*classEntry)) && !IsPseudoUnit(plan, u))
                *classEntry = static_cast<std::int16_t>(u);
            if (std::uint8_t* flags = atSlot(k.Slotflags, slot))
                *flags |= 0x40;
        }
    });
    return 0;
}

// --- entry points ---

bool ReadPlanText(tdaten2& plan, std::string_view bytes, std::vector<std::string>* messages, bool* incomplete,
                  std::string* refusal)
{
    const PlanTextDecoding decoded = DecodePlanText(bytes);
    PlanTextReader reader(plan, messages);
    const bool ok = decoded.refusal.empty() && reader.read(decoded.text);
    if (ok) {
        // Taken over after a successful read only, so a refused file leaves the previous limit in
        // the program state.
        programState().Kernstundengrenze = static_cast<std::uint8_t>(reader.coreHourLimit());
        if (decoded.unmappable != 0 && messages)
            messages->push_back(UnmappableCharactersMessage(decoded.unmappable));
    } else {
        if (!decoded.refusal.empty()) {
            // As after a refused header: an empty plan.
            FreePlanData(plan);
            InitPlanData(plan);
            programState().Grossklein = true;
        }
        // The decoder's reason comes first. Otherwise the header was refused, and the text is
        // built from the first line of the file.
        if (refusal)
            *refusal = !decoded.refusal.empty()
                           ? decoded.refusal
                           : PlanHeaderRefusal(std::string_view(decoded.text).substr(0, decoded.text.find_first_of("\r\n")));
    }
    // A refused file is not called incomplete; this flag is for plans that were read but appear to
    // be cut off.
    if (incomplete)
        *incomplete = ok && reader.incomplete();
    return ok;
}

bool ReadPlanText(tdaten2& plan, std::string_view text, std::vector<std::string>* messages)
{
    return ReadPlanText(plan, text, messages, nullptr);
}

PlanReadResult ReadPlanTextResult(tdaten2& plan, std::string_view text)
{
    PlanReadResult result;
    result.ok = ReadPlanText(plan, text, &result.messages, &result.incomplete, &result.refusal);
    return result;
}

// If the file cannot be loaded, the plan is left empty with no days or periods, and no message is
// added; the return value is the only sign. An incomplete file shows in the messages alone, as
// this function does not pass on the flag.
bool ReadPlanTextFile(tdaten2& plan, const std::filesystem::path& file, std::vector<std::string>* messages)
{
    std::optional<std::string> data = platform::readWholeFile(file, kMaxPlanFileBytes);
    if (!data) {
        FreePlanData(plan);
        InitPlanData(plan);
        programState().Grossklein = true;
        plan.StundenProTag = 0;
        plan.TageZahl = 0;
        return false;
    }
    return ReadPlanText(plan, *data, messages);
}

} // namespace korva
