/*
 * Turns the conference planner's selection into an ini object and back. Chairpersons are stored by
 * short name and looked up again in the engine's plan. The engine keeps the fixed chair with each
 * conference while the file keeps a set of conferences per chair, so writing gathers them and
 * reading spreads them out again. Reading settles the conference kind first, because the number of
 * conferences and the decoding of those sets depend on it.
 */
#include "rooms/conference_settings.h"

#include "rooms/conference_engine.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <system_error>
#include <string>

namespace korva {

namespace {

const std::string kBasis = "Basisdaten";
const std::string kVorsitz = "Vorsitz";

// Any other number, such as one from a damaged file, falls back to classes, so the engine gets no
// unknown kind.
TKLRArt kindFromFile(std::int32_t value)
{
    if (value == EntityKind::Subjects || value == EntityKind::Numbers)
        return static_cast<TKLRArt>(value);
    return EntityKind::Classes;
}

} // namespace

void WriteConferenceSettings(const TKonferenz& engine, tnewinifile& ini)
{
    const tdaten2& plan = engine.Plan;
    ini.WriteInteger(kBasis, "Typ", engine.Art);
    ini.WriteString(kBasis, "Klassen", EncodeSelectionSet(plan, engine.KlassenWahl, EntityKind::Classes));
    ini.WriteString(kBasis, "Faecher", EncodeSelectionSet(plan, engine.FaecherWahl, EntityKind::Subjects));
    ini.WriteString(kBasis, "Lehrer", EncodeSelectionSet(plan, engine.OhneLehrer, EntityKind::Teachers));
    ini.WriteInteger(kVorsitz, "Zahl", engine.Parallel);
    const auto conferences = std::min<std::size_t>(static_cast<std::size_t>(std::max(engine.ElementZahl, 0)), kMaxKonferenzen);
    // The key number is the column, and empty columns write no keys. The file can thus hold
    // Kuerzel1 and Kuerzel3 without Kuerzel2; on reading, the third then becomes column 2.
    for (std::size_t c = 1; c <= kMaxVorsitzSpalten; ++c) {
        const std::size_t teacher = engine.Vorsitzende[c];
        if (teacher == 0)
            continue;
        TKnotenMenge fixed;
        for (std::size_t g = 1; g <= conferences; ++g)
            if (engine.Gruppen[g].Festvorsitz == c)
                AssignNodeSetMember(g, fixed, true);
        const std::string n = std::to_string(c);
        ini.WriteString(kVorsitz, "Kuerzel" + n, GetEntityShortName(plan, EntityKind::Teachers, teacher));
        ini.WriteString(kVorsitz, "Gruppen" + n, EncodeSelectionSet(plan, fixed, engine.Art));
    }
}

void ReadConferenceSettings(const tnewinifile& ini, TKonferenz& engine)
{
    const tdaten2& plan = engine.Plan;
    engine.Art = kindFromFile(ini.ReadInteger(kBasis, "Typ", EntityKind::Classes));
    DecodeSelectionSet(plan, ini.ReadString(kBasis, "Klassen", ""), EntityKind::Classes, engine.KlassenWahl);
    DecodeSelectionSet(plan, ini.ReadString(kBasis, "Faecher", ""), EntityKind::Subjects, engine.FaecherWahl);
    DecodeSelectionSet(plan, ini.ReadString(kBasis, "Lehrer", ""), EntityKind::Teachers, engine.OhneLehrer);
    // The range is enforced before the narrowing cast; otherwise a -1 in the file would become
    // 65535.
    engine.Parallel = static_cast<std::uint16_t>(
        std::clamp<std::int32_t>(ini.ReadInteger(kVorsitz, "Zahl", 4), 1, static_cast<std::int32_t>(kMaxVorsitzSpalten)));
    // Names and the number of conferences of the kind read.
    engine.SetKind(engine.Art);

    // Everything about chairs is cleared first, or columns and fixed conferences from the previous
    // selection would survive beside those read.
    engine.VorsitzSpalten = 0;
    ClearNodeSet(engine.VorsitzMenge);
    engine.Vorsitzende.fill(0);
    for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
        engine.Gruppen[g].Festvorsitz = 0;
    const auto conferences = std::min<std::size_t>(static_cast<std::size_t>(std::max(engine.ElementZahl, 0)), kMaxKonferenzen);
    for (std::size_t i = 1; i <= kMaxVorsitzSpalten; ++i) {
        const std::string n = std::to_string(i);
        const std::uint16_t teacher =
            FindEntityByShortName(plan, EntityKind::Teachers, ini.ReadString(kVorsitz, "Kuerzel" + n, ""));
        if (teacher == 0 || teacher > kMaxKonferenzLehrer)
            continue;
        const auto column = static_cast<std::uint16_t>(++engine.VorsitzSpalten);
        engine.Vorsitzende[column] = teacher;
        AssignNodeSetMember(teacher, engine.VorsitzMenge, true);
        TAuswahlMenge fixed;
        DecodeSelectionSet(plan, ini.ReadString(kVorsitz, "Gruppen" + n, ""), engine.Art, fixed);
        // A conference listed under two chairpersons ends up with the later column, which
        // overwrites the earlier one.
        for (std::size_t g = 1; g <= conferences; ++g)
            if (IsNodeSetMember(g, fixed))
                engine.Gruppen[g].Festvorsitz = column;
    }
    // Each chairperson found needs a parallel place: a file with "Zahl" 2 and three known
    // chairpersons gives 3.
    engine.Parallel = std::max(engine.Parallel, engine.VorsitzSpalten);
}

platform::FileResult SaveConferenceSettingsFile(const TKonferenz& engine, const std::filesystem::path& file)
{
    // Without a remembered name the object does not save (and warn) again when it is
    // released; the caller reports a failure.
    auto ini = tnewinifile::CreateEmpty({});
    WriteConferenceSettings(engine, *ini);
    return ini->SaveToFile(file);
}

bool LoadConferenceSettingsFile(const std::filesystem::path& file, TKonferenz& engine, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "Die Datei wurde nicht gefunden.";
        return false;
    }
    tnewinifile ini(file);
    // Checked before anything is taken over, because ReadConferenceSettings changes the engine
    // step by step.
    error = ini.wholeTextError();
    if (!error.empty())
        return false;
    ReadConferenceSettings(ini, engine);
    return true;
}

} // namespace korva
