/*
 * Supplies the texts, selections and output calls behind the WinLD export wizard. Data from the
 * WinLD files and the comparison file gathers in a TWinLdDaten, the user's choices in a
 * WinLdExportState whose unit numbers are those of the open plan. Preview and writing both go
 * through prepare(), which copies plan and state and has units deleted and merged in the copies,
 * so the caller's objects stay unchanged. The WinLD files have to be read before
 * CompleteWinLdExportMap and PresetWinLdSchoolData, because both look into the tables the readers
 * fill.
 */
#include "exchange_admin/winld_export_wizard_logic.h"

#include "platform/files.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include <memory>

namespace korva::exchange {

std::vector<std::string> WinLdExportHints(int step)
{
    // The texts are single-byte ANSI, not UTF-8. A literal is split after an escape when the next
    // letter is a hex digit: in "F\xE4" "cher" the c would otherwise be read as part of the
    // escape.
    switch (step) {
    case 1:
        return {"In die WinLD k\xF6nnen nur Unterrichtseinheiten importiert werden, deren F\xE4" "cher-, Lehrer- und "
                "Klassenk\xFCrzel bereits dort vorhanden sind.",
                "Sie sollten deshalb in der WinLD die Exportdateien stdfach.txt, stdlehr.txt und stdklas.txt erstellen "
                "und diese hier einlesen, auch wenn Sie in der WinLD bisher keine Unterrichtsverteilung erstellt haben.",
                "", "", "Mit einer Vergleichsdatei k\xF6nnen Sie Bezeichnungen anpassen."};
    case 2:
        return {"Mit einem Doppelklick auf die WinLD-Spalte \xF6" "ffnet sich die Lehrer-/Klassen-/F\xE4" "cher-/Raum-Auswahl."};
    case 3:
        return {"Tragen Sie hier Schulart und Schulnummer ein, falls noch n\xF6tig.",
                "Die nebenstehende Schulnummer wird f\xFCr alle Klassen  verwendet, welche noch keine andere "
                "eingetragen haben."};
    case 4:
        return {"W\xE4hlen Sie Einheiten aus, die nicht exportiert werden sollen.", "", "",
                "Passen Sie den Export des BESONDEREN UNTERRICHTS an!"};
    case 5:
        return {"Vermeidung zus\xE4tzlicher F\xE4" "cher in der WinLD", "",
                "Stundenzahlen eines Lehrers im gleichen Fach in der gleichen Klassen werden in der WinLD addiert",
                "Ist eine Einheit aber gekoppelt, so wird ein neues Fach angelegt"};
    case 6:
        return {"Sie k\xF6nnen jetzt die Exportdatei erzeugen!"};
    default:
        return {};
    }
}

std::string WinLdKindItem(int kind)
{
    // The index is the kind, so the blank at 10 must stay to keep "w" at 11. The order has to
    // match WinLdKindSymbol.
    static const char* const items[] = {
        "",
        "1   z.B. Wahlpflicht          1-4     (WP1)",
        "2   z.B. Wahlpflicht GYM 5-6     (WP2)",
        "3   z.B. Wahlpflicht GYM 7-10   (WP3)",
        "4   z.B.  Wahlpflicht RS 10        (WP4)",
        "5   z.B.  Wahlpflicht GYM 11     (WP5)",
        "6   z.B. GYM 12-13                    (WP6)",
        "7   z.B. Sonderkl. Aussiedler      (WP7)",
        "8   z.B  AGYM, Kolleg                (WP8)",
        "9   z.B. BVJ, BGJ/s                    (WP9) ",
        "",
        "w  Wahlkurs                        (Wku)",
        "a   Arbeitsgeminschaft      ",
        "e   Erg\xE4nzungsunterricht      (Erg)",
        "f    F\xF6rderunterricht          ",
        "g   F\xF6rderunterricht GS",
        "h   F\xF6rderunterricht HS",
        "n   Arbeitsgemein.   GS",
        "p   Pluskurs",
        "     Sonstiges Symbol                    ",
    };
    return kind >= 1 && kind <= 19 ? items[kind] : "";
}

std::string LoadWinLdExportComparisonFile(TWinLdDaten& d, const std::string& file)
{
    // An empty name skips the reader and ends in the failure text. The count is taken after
    // reading, so it is that of the new table.
    if (!file.empty() && ReadWinLdExportNameMap(d, PathFromSettingsText(file)))
        return file + " enth\xE4lt " + std::to_string(d.Bezeichner.count) + " Eintr\xE4ge";
    return file + " kann nicht gelesen werden";
}

void ReadWinLdFilesForExport(TWinLdDaten& d, const std::filesystem::path& folder)
{
    // The error_code overload makes a missing or unreadable path count as absent instead of
    // throwing.
    std::error_code ec;
    auto present = [&](const char* name, std::filesystem::path& path) {
        path = platform::findFileIgnoringCase(folder, name);
        return std::filesystem::is_regular_file(path, ec);
    };
    // stdplan.txt has to come first because reading it empties the tables; read later, it would
    // discard what the other three added. Without it they add to whatever `d` already holds.
    std::filesystem::path path;
    if (present("stdplan.txt", path))
        ReadWinLdPlanFile(d, path);
    if (present("stdfach.txt", path))
        ReadWinLdSubjectFile(d, path, true);
    if (present("stdlehr.txt", path))
        ReadWinLdTeacherFile(d, path, true);
    if (present("stdklas.txt", path))
        ReadWinLdClassFile(d, path, true);
}

void CompleteWinLdExportMap(const tdaten2& plan, TWinLdDaten& d)
{
    // The export map is read with numbers 0, so each is looked up here in the table its Art
    // selects; a WinLD name not found there stays 0. Entries added by the next call are not
    // visited by this loop.
    for (std::size_t i = 1; i <= d.Bezeichner.count; ++i)
        d.Bezeichner[i].Nummer = FindWinLdName(d, d.Bezeichner[i].Art, d.Bezeichner[i].WinLdName.view());
    AddPlanNamesToExportMap(plan, d);
}

void ResetWinLdSelection(WinLdSelection& s)
{
    // UnitsOfWinLdSelection needs a match in all three sets, so from this state no unit is
    // selected until a class is chosen, and then all units of that class are.
    ClearSet(s.Einheiten);
    ClearSet(s.Klassen);
    FillSet(s.Lehrer);
    FillSet(s.Faecher);
}

TAuswahlMenge UnitsOfWinLdSelection(const tdaten2& plan, const WinLdSelection& s)
{
    // Computed afresh from the three sets; the selection's own Einheiten is neither read nor
    // changed.
    TAuswahlMenge units{};
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (e && IsSetMember(e->Klasse, s.Klassen) && IsSetMember(e->Lehrer, s.Lehrer) && IsSetMember(e->Fach, s.Faecher))
            IncludeSetMember(u, units);
    }
    return units;
}

std::string TakeOverWinLdKind(WinLdExportState& state, int kind, const WinLdSelection& working, const std::string& symbol)
{
    // Both refusals come before the first assignment, so a refused call leaves the state as it
    // was. Kind 10 is the blank entry of the kind tables.
    if (kind < 1 || kind == 10 || kind > static_cast<int>(kWinLdKindCount))
        return "Sie m\xFCssen zuerst die Art des besonderen Unterrichts festlegen";
    if (kind == 19 && symbol.empty())
        return "Zuerst muss ein Symbol eingtragen werden!";
    WinLdSelection& target = state.Auswahl[static_cast<std::size_t>(kind)];
    target = working;
    // Starts at 1 because Auswahl[0] is not a kind: it holds the units left out of the export and
    // must survive. Example: taking unit 12 into kind 3 removes it from kind 5, and its code "5"
    // becomes "3" below.
    for (int other = 1; other <= static_cast<int>(kWinLdKindCount); ++other)
        if (other != kind)
            SubtractSets(state.Auswahl[static_cast<std::size_t>(other)].Einheiten, target.Einheiten,
                         state.Auswahl[static_cast<std::size_t>(other)].Einheiten);
    const std::string code = kind == 19 ? symbol.substr(0, 1) : WinLdKindSymbol(kind);
    for (std::size_t u = 1; u < state.Einheitencodes.size(); ++u)
        if (IsSetMember(u, target.Einheiten))
            state.Einheitencodes[u] = code;
    return {};
}

void PresetWinLdSchoolData(const tdaten2& plan, const TWinLdDaten& d, WinLdSchoolData& school)
{
    school.Schule1 = {};
    school.Schule2 = {};
    // A class outside this set belongs to school 2, so filling it with every class gives the whole
    // plan to school 1 until the user moves some.
    ClearSet(school.KlassenSchule1);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        IncludeSetMember(k, school.KlassenSchule1);
    if (d.Klassen.count > 0)
        school.Schule1.Schulnummer = d.Klassen[1].Code1.str();
    if (d.Faecher.count > 0)
        school.Schule1.Schulart = d.Faecher[1].Code.str();
}

namespace {

// A prepared copy of the plan and of the state that follows its units.
struct Prepared {
    // Null when no copy could be made. Otherwise the user of the struct calls FreePlanData on it
    // before it goes out of scope.
    std::unique_ptr<tdaten2> copy;
    WinLdExportState state;
};

Prepared prepare(const tdaten2& plan, const WinLdExportState& state)
{
    Prepared p{MakeTrialCopy(plan), state};
    if (p.copy) {
        // The flag may have come along with the copied state, and PrepareWinLdExportCopy would
        // then return at once and leave the new copy unprepared.
        p.state.Vorbereitet = false;
        PrepareWinLdExportCopy(*p.copy, p.state);
    }
    return p;
}

} // namespace

std::vector<std::string> WinLdExportPreview(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state)
{
    std::vector<std::string> lines;
    Prepared p = prepare(plan, state);
    if (!p.copy)
        return lines;
    // Counts the units of the copy, after deletions and merges, so a line's number can differ from
    // the unit's number in the open plan. The codes must come from p.state, which was renumbered
    // with it.
    for (std::size_t u = 1; u <= p.copy->EinheitenZahl; ++u)
        lines.push_back(BuildWinLdExportLine(*p.copy, d, p.state, u));
    FreePlanData(*p.copy);
    return lines;
}

bool WriteWinLdExport(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state,
                      const std::filesystem::path& file, std::string* message)
{
    Prepared p = prepare(plan, state);
    if (!p.copy) {
        if (message)
            *message = "Zu wenig Arbeitsspeicher!";
        return false;
    }
    // The result is kept so that the copy is released after a failed write too.
    const bool ok = WriteWinLdExportFile(*p.copy, d, p.state, file, message);
    FreePlanData(*p.copy);
    return ok;
}

} // namespace korva::exchange
