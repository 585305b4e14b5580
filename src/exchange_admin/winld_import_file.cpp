// The WinLD import file written from a prepared copy of the open plan.

#include "exchange_admin/winld_import_file.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"

#include <cstdio>

namespace korva::exchange {

namespace {

// Can be null; the callers then use year 0.
const tkla2* classOf(const tdaten2& plan, const TEinheit& e) { return plan.Klassen[e.Klasse]; }

// Any class not in the set of school 1, number 0 included, falls to school 2. The reference points
// into `state`.
const WinLdSchool& schoolOf(const WinLdExportState& state, std::size_t klasse)
{
    return IsSetMember(klasse, state.Schulen.KlassenSchule1) ? state.Schulen.Schule1 : state.Schulen.Schule2;
}

// The WinLD name under the plan's short name; a name without an entry goes out unchanged.
std::string winLdNameOf(const TWinLdDaten& d, const std::string& planName, int kind)
{
    // Adding 16 turns kinds 1 to 4 into 17 to 20, which search the plan names instead of the WinLD
    // names: teachers, kind 2, are looked up as 18.
    const std::uint16_t n = FindWinLdMapEntry(d, planName, kind + 16);
    return n == 0 ? planName : d.Bezeichner[n].WinLdName.str();
}

} // namespace

std::string WinLdKindSymbol(int kind)
{
    static const char* const symbols[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "?",
                                          "w", "a", "e", "f", "g", "h", "n", "p", ""};
    // Kind 19 has no fixed symbol, since its character is typed by the user; numbers outside 0 to
    // 19 give an empty text as well.
    return kind >= 0 && kind <= 19 ? symbols[kind] : "";
}

std::string WinLdPseudoClassName(int group)
{
    static const char* const names[] = {"", "WP1", "WP2", "WP3", "WP4", "WP5", "WP6", "WP7",
                                        "WP8", "WP9", "???", "Wku", "Erg"};
    if (group >= 1 && group <= 12)
        return names[group];
    return group >= 13 && group <= 19 ? "---" : "";
}

void PrepareWinLdPseudoClassSets(const tdaten2& plan, WinLdExportState& state)
{
    // One place per unit plus the unused place 0. Emptying the codes makes WinLdLessonKindCode
    // fall back to the grade band until a kind is taken over.
    state.Einheitencodes.assign(static_cast<std::size_t>(plan.EinheitenZahl) + 1, std::string());
    // Auswahl[0], the units left out of the export, is not reset here.
    for (int j = 1; j <= static_cast<int>(kWinLdKindCount); ++j) {
        WinLdSelection& s = state.Auswahl[j];
        s = WinLdSelection{};
        // All teachers and subjects are set, so the class alone decides. When the plan has no
        // class of the kind's name, classes and units stay empty.
        s.Lehrer.words.fill(~0u);
        s.Faecher.words.fill(~0u);
        const std::uint16_t klasse = FindEntityByShortName(plan, EntityKind::Classes, WinLdPseudoClassName(j));
        if (klasse == 0)
            continue;
        IncludeSetMember(klasse, s.Klassen);
        for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (plan.Einheiten[u] && plan.Einheiten[u]->Klasse == klasse)
                IncludeSetMember(u, s.Einheiten);
    }
}

std::string WinLdGradeBandCode(std::string_view schoolType, int y)
{
    // One code per range of years; `other` serves years outside 1 to 13, including the 0 used for
    // a missing class. Example: "GYM" with year 10 gives "4", "RS_" with year 11 gives an empty
    // code, and "VSF" with year 0 gives "5".
    auto band = [&](const char* b14, const char* b56, const char* b79, const char* b10, const char* b11,
                    const char* b12, const char* b13, const char* other) -> std::string {
        if (y >= 1 && y <= 4) return b14;
        if (y == 5 || y == 6) return b56;
        if (y >= 7 && y <= 9) return b79;
        if (y == 10) return b10;
        if (y == 11) return b11;
        if (y == 12) return b12;
        if (y == 13) return b13;
        return other;
    };
    if (schoolType == "GYM") return band("1", "2", "3", "4", "5", "6", "6", "");
    if (schoolType == "RS_") return band("", "2", "3", "4", "", "", "", "");
    if (schoolType == "VS_") return band("1", "2", "3", "4", "", "", "", "");
    if (schoolType == "FOS") return band("", "", "", "", "1", "2", "", "");
    if (schoolType == "VSF") return band("1", "2", "3", "3", "5", "5", "5", "5");
    return {};
}

std::string WinLdLessonKindCode(const tdaten2& plan, const WinLdExportState& state, std::size_t unit)
{
    // A code set for the unit wins over the one derived from school type and year. The size check
    // allows a code list shorter than the plan; `unit` itself must be a valid index into
    // plan.Einheiten.
    if (unit < state.Einheitencodes.size() && !state.Einheitencodes[unit].empty())
        return state.Einheitencodes[unit];
    const TEinheit* e = plan.Einheiten[unit];
    if (!e)
        return {};
    const tkla2* k = classOf(plan, *e);
    return WinLdGradeBandCode(schoolOf(state, e->Klasse).Schulart, k ? k->Jahrgangsstufe : 0);
}

std::string BuildWinLdExportLine(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state,
                                 std::size_t unit)
{
    if (unit < 1 || unit > plan.EinheitenZahl || !plan.Einheiten[unit])
        return {};
    const TEinheit& e = *plan.Einheiten[unit];
    const tkla2* k = classOf(plan, e);
    const int year = k ? k->Jahrgangsstufe : 0;
    const WinLdSchool& school = schoolOf(state, e.Klasse);
    // Fields count from 1 as in the written line; 7 and 13 are never set and go out as empty
    // quotes.
    std::array<std::string, 15> f;
    // Adding 1000000 and dropping the first digit pads to six places: unit 37 becomes 1000037 and
    // then "000037".
    f[1] = std::to_string(unit + 1000000).substr(1);
    // A class without a year, or a missing one, goes out with an empty name, while field 9 still
    // says "00".
    f[2] = year == 0 ? std::string() : winLdNameOf(d, GetEntityShortName(plan, EntityKind::Classes, e.Klasse), kWinLdKlassen);
    f[3] = winLdNameOf(d, GetEntityShortName(plan, EntityKind::Subjects, e.Fach), kWinLdFaecher);
    f[4] = winLdNameOf(d, GetEntityShortName(plan, EntityKind::Teachers, e.Lehrer), kWinLdLehrer);
    f[5] = std::to_string(e.Wochenstunden);
    f[6] = e.Kopplung != 0 ? GetCouplingName(plan, e.Kopplung) : std::string();
    f[8] = WinLdLessonKindCode(plan, state, unit);
    f[9] = (year < 10 ? "0" : "") + std::to_string(year);
    f[10] = school.Schulnummer;
    f[11] = school.Schulart;
    // Whole hours with four decimals, always with a point whatever the locale.
    f[12] = std::to_string(e.Wochenstunden) + ".0000";
    f[14] = std::to_string(e.Schuelerzahl);
    std::string line;
    for (std::size_t i = 1; i <= 14; ++i) {
        if (i > 1)
            line += ',';
        line += '"' + f[i] + '"';
    }
    return line;
}

std::string BuildWinLdExportText(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state)
{
    std::string text;
    // A unit without data still yields an empty line, and the last line ends with CR LF too.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        text += BuildWinLdExportLine(plan, d, state, u) + "\r\n";
    return text;
}

bool WriteWinLdExportFile(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state,
                          const std::filesystem::path& path, std::string* message)
{
    std::error_code ec;
    // A bare file name has no parent path and is accepted; a path into a folder that does not
    // exist is refused before any text is built.
    if (path.empty() || std::filesystem::is_directory(path, ec) ||
        (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec))) {
        if (message)
            *message = "Datei kann nicht ge\xF6" "ffnet werden!";
        return false;
    }
    const platform::FileResult result = platform::writeFileAtomically(path, BuildWinLdExportText(plan, d, state));
    if (!result && message)
        *message = "Schreibfehler\r" + result.error;
    return result.ok;
}

void PrepareWinLdExportCopy(tdaten2& copy, WinLdExportState& state)
{
    // The selections keep the original unit numbers, so a second run on the renumbered copy would
    // delete the wrong units.
    if (state.Vorbereitet)
        return;
    state.Vorbereitet = true;
    // Empties the teachers' timetable before units are deleted. A slot may hold something other
    // than a unit, so it is cleared even when no unit was removed from it.
    for (std::size_t t = 1; t <= copy.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= copy.SlotZahl; ++s) {
            const int unit = GetTeacherUnitAt(copy, t, s);
            if (unit > 0)
                RemoveUnitFromSlot(copy, static_cast<std::size_t>(unit), s);
            ClearEntityAtSlot(copy, EntityKind::Teachers, t, s);
        }
    // The choices were made on the plan as it was: follow each original unit to its number.
    const std::size_t count = copy.EinheitenZahl;
    // `current` gives the present number of an original unit, 0 once deleted, and `original` is
    // its inverse. Both are needed because a deletion moves the last unit into the gap.
    std::vector<std::size_t> current(count + 1), original(count + 1);
    for (std::size_t u = 0; u <= count; ++u)
        current[u] = original[u] = u;
    // Brings the list to full length, so that `remove` can index the code of every unit.
    state.Einheitencodes.resize(count + 1);
    auto remove = [&](std::size_t orig) {
        std::size_t n = current[orig];
        if (n == 0 || n > copy.EinheitenZahl)
            return;
        std::size_t remaining = 0;
        DecoupleUnit(copy, n, remaining, 0);
        // Read before the deletion, which lowers the count.
        const std::size_t last = copy.EinheitenZahl;
        DeleteLessonUnit(copy, n, true);
        current[orig] = 0;
        // Example with 5 units: removing 2 puts unit 5 at number 2, so its code moves to place 2,
        // original[2] becomes 5 and current[5] becomes 2. A later remove(5) then deletes number 2.
        if (last != n) {
            state.Einheitencodes[n] = state.Einheitencodes[last];
            original[n] = original[last];
            current[original[n]] = n;
        }
        state.Einheitencodes[last].clear();
    };
    for (std::size_t u = 1; u <= count; ++u)
        if (IsSetMember(u, state.Auswahl[0].Einheiten))
            remove(u);
    for (const WinLdMergeGroup& g : state.Zusammenfassungen) {
        // A first unit numbered 0 or already deleted gives current 0 below, and the whole group is
        // skipped, leaving its other members as they are.
        if (!g.Angehakt || !g.GleicheKlassen || g.ErsteEinheit > count)
            continue;
        const std::size_t first = current[g.ErsteEinheit];
        if (first == 0 || !copy.Einheiten[first])
            continue;
        const std::uint16_t teacher = copy.Einheiten[first]->Lehrer;
        std::size_t r = first;
        // Walks the coupling ring once and gives the group's total to each unit of the same
        // teacher. An uncoupled unit ends the walk after one pass. Hours are stored in one byte,
        // hence the cap at 255.
        do {
            TEinheit* e = copy.Einheiten[r];
            if (!e)
                break;
            if (e->Lehrer == teacher)
                e->Wochenstunden = static_cast<std::uint8_t>(std::min<int>(g.Stundensumme, 255));
            r = e->Ringnachfolger;
        } while (r != 0 && r != first);
        std::size_t remaining = 0;
        if (copy.Einheiten[first]->Kopplung != 0)
            DecoupleTeacherFromCoupling(copy, first, true, 0, remaining);
        // Member 0 stays. With lessons of 2 and 3 hours and a total of 5, the first unit now
        // carries 5 and the other is deleted, so its hours are not exported twice. A member that
        // is already gone is ignored by `remove`.
        for (std::size_t m = 1; m < g.Mitglieder.size(); ++m)
            if (g.Mitglieder[m] <= count)
                remove(g.Mitglieder[m]);
    }
    // Cuts off the places of deleted units, so the list again has one code per unit plus place 0.
    state.Einheitencodes.resize(static_cast<std::size_t>(copy.EinheitenZahl) + 1);
}

} // namespace korva::exchange
