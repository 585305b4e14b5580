/*
 * Answers the editor's smaller commands without opening a window: from the plan or plain values it
 * works out a count, a flag, a text or the description of a list's output. Two functions write to
 * the plan, the unit counting and the colour command, and their results tell the caller whether
 * something changed. Nothing is remembered between calls; the copied colour belongs to the caller
 * and travels by reference.
 */
#include "basedata/editor_commands_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

namespace korva {

std::size_t CountAllUnitsFully(tdaten2& plan)
{
    std::size_t changed = 0;
    // Units count from 1 up to and including EinheitenZahl. A unit is written and counted when
    // either value differs from its weekly hours, so a second run returns 0.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && (e->LehrerDeputat != e->Wochenstunden || e->KlassenDeputat != e->Wochenstunden)) {
            e->LehrerDeputat = e->Wochenstunden;
            e->KlassenDeputat = e->Wochenstunden;
            ++changed;
        }
    return changed;
}

bool ApplyColourCommand(tdaten2& plan, int kind, std::size_t n, ColourCommand command, std::uint32_t& copied)
{
    // Stays null for a kind other than 1 or 2 and for a number without an entry; both end as
    // false.
    std::uint32_t* colour = nullptr;
    if (kind == 1) {
        if (tkla2* c = plan.schoolClass(n))
            colour = &c->Farbe;
    } else if (kind == 2) {
        if (TLehrer* l = plan.teacher(n))
            colour = &l->Farbe;
    }
    if (!colour)
        return false;
    switch (command) {
    case ColourCommand::Copy:
        // Copying leaves the plan as it is, so it reports false although the colour was taken.
        copied = *colour;
        return false;
    case ColourCommand::Paste:
        if (*colour == copied)
            return false;
        *colour = copied;
        return true;
    case ColourCommand::Clear:
        if (*colour == 0)
            return false;
        *colour = 0;
        return true;
    }
    return false;
}

std::string MatrixTeacherHint(const tdaten2& plan, std::size_t klasse, std::size_t subject, std::string_view teacherText)
{
    if (teacherText.empty())
        return {};
    const std::uint16_t shown = FindEntityByNamePrefix(plan, EntityKind::Teachers, teacherText);
    if (shown == 0)
        return {};
    // Each name brings its own line break in front, so the heading can be prepended without a
    // separator. A teacher with two such units is listed twice.
    std::string hint;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Klasse != klasse || e->Fach != subject || e->Lehrer == shown)
            continue;
        if (const TLehrer* l = plan.teacher(e->Lehrer))
            hint += "\n" + l->Kuerzel.str();
    }
    return hint.empty() ? hint : "Weitere Lehrkraft:" + hint;
}

std::string TeacherWishCaption(std::size_t loaded)
{
    // The literal is split because a hex escape swallows the hex digits that follow it: the f and
    // e of "fen" would be read as part of the character code.
    return "Lehrerw\xFCnsche pr\xFC" "fen (" + std::to_string(loaded) + " geladen)";
}

std::string TeacherWishHint(bool checkOn, std::size_t loaded, std::string_view wishFile)
{
    if (checkOn || loaded > 0)
        return std::to_string(loaded) + " Lehrerw\xFCnsche wurden aus der Datei " + std::string(wishFile) +
               " geladen.\nAktualisieren \xFC" "ber das Kontextmen\xFC der Checkbox";
    return "Die Wunschdatei " + std::string(wishFile) + " muss bei Aktivieren der Option\nzuerst geladen werden.";
}

ListOutput ListOutputOf(EditorPage page, bool matrixShown)
{
    auto both = [](int orientation, const char* file, const char* sheet, bool second = false) {
        return ListOutput{true, true, orientation, second, file, sheet};
    };
    switch (page) {
    case EditorPage::Classes:
        return both(1, "Klassenliste", "Klassen");
    case EditorPage::Teachers:
        return both(1, "Lehrerliste", "Lehrer");
    case EditorPage::Subjects:
        return both(1, "Faecherliste", "F\xE4" "cher");
    case EditorPage::Rooms:
        return both(1, "Raumliste", "R\xE4ume");
    case EditorPage::SubjectRooms:
        return both(1, "Fachraum2", "Fachraum2", true);
    case EditorPage::Units:
        return matrixShown ? both(1, "Unterrichtsmatrix", "Unterrichte") : both(1, "Unterrichtseinheiten", "Unterrichte");
    case EditorPage::SpecialHours:
        return both(0, "Sonderstunden", "Sonderstunden");
    case EditorPage::SchoolTypes:
        return both(0, "Stundentafel", "StdTafel");
    case EditorPage::CouplingList:
        return both(0, "Kopplungen", "Kopplungen");
    }
    return {};
}

} // namespace korva
