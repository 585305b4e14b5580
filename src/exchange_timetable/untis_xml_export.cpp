// Writing the XML export form of a plan.

#include "exchange_timetable/untis_xml_export.h"

#include "exchange_admin/exchange_encoding.h"
#include "plandata/coupling_rings.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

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
                    x += "    </time>\n";
                }
            x += "   </times>\n  </lesson>\n";
            return true;
        });
    }
    x += " </lessons>\n</document>\n";
    return EncodeText(x, TextEncoding::Utf8);
}

} // namespace korva::exchange
