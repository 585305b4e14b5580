// Writing the XML export form of a plan.

#include "exchange_timetable/untis_xml_export.h"

#include "exchange_admin/exchange_encoding.h"
#include "plandata/coupling_rings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace korva::exchange {

namespace {

// Windows-1252 text escaped for element text and attribute values.
std::string esc(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters other than tab cannot stand in an XML document.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

std::string hhmm(int minutes)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d%02d", (minutes / 60) % 100, minutes % 60);
    return buf;
}

void element(std::string& out, const char* indent, const char* name, std::string_view text)
{
    out += indent;
    out += '<';
    out += name;
    out += '>';
    out += esc(text);
    out += "</";
    out += name;
    out += ">\n";
}

void reference(std::string& out, const char* indent, const char* name, std::string_view id)
{
    out += indent;
    out += '<';
    out += name;
    out += " id=\"";
    out += esc(id);
    out += "\"/>\n";
}

} // namespace

std::string WriteUntisXmlExport(const tdaten2& plan)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document xmlns=\"";
    x += kUntisXmlNamespace;
    x += "\">\n <timeperiods>\n";
    for (int d = 1; d <= plan.TageZahl; ++d)
        for (int p = 1; p <= plan.StundenProTag; ++p) {
            if (slots::slotOf(plan, static_cast<std::size_t>(d), p) == 0)
                continue;
            x += "  <timeperiod id=\"TP_" + std::to_string(d) + "_" + std::to_string(p) + "\">\n";
            element(x, "   ", "day", std::to_string(d));
            element(x, "   ", "period", std::to_string(p));
            element(x, "   ", "label", plan.Stunden[p].Kuerzel.view());
            element(x, "   ", "starttime", hhmm(plan.Stunden[p].Beginn));
            element(x, "   ", "endtime", hhmm(plan.Stunden[p].Ende));
            x += "  </timeperiod>\n";
        }
    x += " </timeperiods>\n <rooms>\n";
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r) {
        const TRaum& room = *plan.room(r);
        x += "  <room id=\"RM_" + esc(room.Kuerzel.view()) + "\">\n";
        element(x, "   ", "longname", room.Langname.view());
        element(x, "   ", "capacity", std::to_string(room.Platzzahl));
        x += "  </room>\n";
    }
    x += " </rooms>\n <subjects>\n";
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f) {
        const TFach& s = *plan.subject(f);
        x += "  <subject id=\"SU_" + esc(s.Kuerzel.view()) + "\">\n";
        element(x, "   ", "longname", s.Langname.view());
        // The first room of its subject-room group, from which the import makes the group again.
        if (const TFachraumgruppe* g = plan.subjectRoomGroup(s.Fachraumgruppe); g && g->Anzahl > 0)
            if (const TRaum* room = plan.room(g->Raeume[1]))
                reference(x, "   ", "subject_room", "RM_" + std::string(room->Kuerzel.view()));
        x += "  </subject>\n";
    }
    x += " </subjects>\n <teachers>\n";
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        const TLehrer& t = *plan.teacher(l);
        x += "  <teacher id=\"TR_" + esc(t.Kuerzel.view()) + "\">\n";
        element(x, "   ", "surname", t.Name.view());
        element(x, "   ", "forename", t.Vorname.view());
        element(x, "   ", "gender", t.Anrede == 2 ? "M" : t.Anrede == 1 ? "W" : "");
        element(x, "   ", "weektarget", std::to_string(std::uint32_t{t.SollStunden} * 1000u));
        x += "  </teacher>\n";
    }
    x += " </teachers>\n <classes>\n";
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.schoolClass(k);
        x += "  <class id=\"CL_" + esc(c.Kuerzel.view()) + "\">\n";
        element(x, "   ", "longname", c.Langname.view());
        element(x, "   ", "class_level", std::to_string(c.Jahrgangsstufe));
        element(x, "   ", "studentsfemale", std::to_string(c.SchuelerzahlWeiblich));
        element(x, "   ", "studentsmale", std::to_string(c.SchuelerzahlMaennlich));
        if (const TLehrer* leader = plan.teacher(c.Klassenleiter))
            reference(x, "   ", "class_teacher", "TR_" + std::string(leader->Kuerzel.view()));
        if (const TRaum* home = plan.room(c.Klassenraum))
            reference(x, "   ", "class_room", "RM_" + std::string(home->Kuerzel.view()));
        x += "  </class>\n";
    }
    x += " </classes>\n <lessons>\n";
    // One lesson per coupling ring, numbered in hundreds; each unit of the ring is an element.
    std::vector<bool> done(std::size_t{plan.EinheitenZahl} + 1, false);
    std::uint32_t lessonNumber = 0;
    for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u) {
        if (done[u])
            continue;
        lessonNumber += 100;
        std::uint32_t element_ = 0;
        slots::forEachRingUnit(plan, u, [&](std::size_t w, const TEinheit& e) {
            if (w < done.size())
                done[w] = true;
            const TLehrer* t = plan.teacher(e.Lehrer);
            const tkla2* k = plan.schoolClass(e.Klasse);
            const TFach* s = plan.subject(e.Fach);
            x += "  <lesson id=\"LS_" + std::to_string(lessonNumber + element_++) + "\">\n";
            element(x, "   ", "periods", std::to_string(e.Wochenstunden));
            if (s)
                reference(x, "   ", "lesson_subject", "SU_" + std::string(s->Kuerzel.view()));
            if (t)
                reference(x, "   ", "lesson_teacher", "TR_" + std::string(t->Kuerzel.view()));
            if (k)
                reference(x, "   ", "lesson_classes", "CL_" + std::string(k->Kuerzel.view()));
            x += "   <times>\n";
            if (t)
                for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
                    const int entry = slots::teacherEntryValue(plan, e.Lehrer, slot);
                    if (entry <= 0 || !slots::sameCoupling(plan, static_cast<std::size_t>(entry), w))
                        continue;
                    x += "    <time>\n";
                    element(x, "     ", "assigned_day", std::to_string(slots::dayOfSlot(plan, slot)));
                    element(x, "     ", "assigned_period", std::to_string(slots::periodOfSlot(plan, slot)));
                    // The teacher's room at that time, as the import assigns it again.
                    if (const TRaum* room = plan.room(static_cast<std::size_t>(std::max(0, GetTeacherRoom(plan, e.Lehrer, slot, 1)))))
                        reference(x, "     ", "assigned_room", "RM_" + std::string(room->Kuerzel.view()));
                    x += "    </time>\n";
                }
            x += "   </times>\n  </lesson>\n";
            return true;
        });
    }
    x += " </lessons>\n</document>\n";
    return EncodeText(x, TextEncoding::Utf8);
}

namespace {

// "n Klassen (5a, 6b, ...)": how many, and the first few by name.
std::string countedNames(const std::vector<std::string>& names, const char* one, const char* many)
{
    std::string text = std::to_string(names.size()) + " " + (names.size() == 1 ? one : many) + " (";
    for (std::size_t i = 0; i < names.size() && i < 5; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    return text + (names.size() > 5 ? ", ...)" : ")");
}

} // namespace

std::vector<std::string> UntisExportLosses(const tdaten2& plan, UntisExportForm form)
{
    const bool gpn = form == UntisExportForm::Gpn;
    const std::string head = gpn ? "GPN-Datei: " : "XML-Datei: ";
    std::vector<std::string> lines;
    // `what` for one entry, `whatMany` for several.
    const auto say = [&](const std::vector<std::string>& names, const char* one, const char* many, const char* what,
                         const char* whatMany) {
        if (!names.empty())
            lines.push_back(head + countedNames(names, one, many) + " " + (names.size() == 1 ? what : whatMany));
    };
    std::vector<std::string> pseudo, printNames, commas, groups, afternoon;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.schoolClass(k);
        if ((c.Klassenflags & ClassFlag::Pseudo) != 0)
            pseudo.emplace_back(c.Kuerzel.view());
    }
    const auto printName = [&](std::string_view shortName, std::string_view planName) {
        // The other program takes the print name from the short name (GPN: its first 7 letters).
        if (!planName.empty() && planName != shortName)
            printNames.emplace_back(shortName);
    };
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer& l = *plan.teacher(t);
        printName(l.Kuerzel.view(), l.Planname.view());
        if (gpn && l.Name.view().find(',') != std::string_view::npos)
            commas.emplace_back(l.Kuerzel.view());
    }
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.schoolClass(k);
        printName(c.Kuerzel.view(), c.Planname.view());
        if (gpn && c.Langname.view().find(',') != std::string_view::npos)
            commas.emplace_back(c.Kuerzel.view());
    }
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f) {
        const TFach& s = *plan.subject(f);
        printName(s.Kuerzel.view(), s.Planname.view());
        if (gpn && s.Langname.view().find(',') != std::string_view::npos)
            commas.emplace_back(s.Kuerzel.view());
        if (const TFachraumgruppe* g = plan.subjectRoomGroup(s.Fachraumgruppe); g && g->Anzahl > 1)
            groups.emplace_back(s.Kuerzel.view());
    }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r) {
        const TRaum& room = *plan.room(r);
        printName(room.Kuerzel.view(), room.Planname.view());
        if (gpn && room.Langname.view().find(',') != std::string_view::npos)
            commas.emplace_back(room.Kuerzel.view());
    }
    if (!gpn)
        for (int p = 1; p <= plan.StundenProTag; ++p) {
            // The export knows a period's kind only by its start: from 14 o'clock it is afternoon.
            bool differs = false;
            for (int d = 1; d <= plan.TageZahl; ++d) {
                const std::uint8_t kind = plan.Stundenart[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)];
                if (kind != kStundenartUnbenutzt && ((kind & 3) == 2) != (plan.Stunden[static_cast<std::size_t>(p)].Beginn >= 14 * 60))
                    differs = true;
            }
            if (differs)
                afternoon.push_back(std::to_string(p) + ".");
        }
    say(pseudo, "Pseudoklasse", "Pseudoklassen", "kommt als gew\xF6hnliche Klasse an: die Datei kennt keine Pseudoklassen.",
        "kommen als gew\xF6hnliche Klassen an: die Datei kennt keine Pseudoklassen.");
    say(printNames, "Eintrag", "Eintr\xE4ge", "verliert seinen Plannamen: die Datei bildet ihn aus dem K\xFCrzel.",
        "verlieren ihren Plannamen: die Datei bildet ihn aus dem K\xFCrzel.");
    say(commas, "Name", "Namen", "mit Komma wird am Komma abgeschnitten: die Datei trennt ihre Felder mit Kommas.",
        "mit Komma werden am Komma abgeschnitten: die Datei trennt ihre Felder mit Kommas.");
    say(groups, "Fach", "F\xE4" "cher",
        "beh\xE4lt von seiner Fachraumgruppe nur den ersten Raum: die Datei nennt je Fach einen Fachraum.",
        "behalten von ihrer Fachraumgruppe nur den ersten Raum: die Datei nennt je Fach einen Fachraum.");
    say(afternoon, "Stunde", "Stunden",
        "wechselt zwischen Vor- und Nachmittag: die Datei kennt die Art einer Stunde nur an ihrem Beginn (ab 14 Uhr Nachmittag).",
        "wechseln zwischen Vor- und Nachmittag: die Datei kennt die Art einer Stunde nur an ihrem Beginn (ab 14 Uhr Nachmittag).");
    return lines;
}

} // namespace korva::exchange
