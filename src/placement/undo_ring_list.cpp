/*
 * Renders the undo ring as plain text lines for diagnosis. UndoRingDebugLines visits the records
 * by number, not by age, and gives each used one a head line with its flags, the text from
 * DescribeUndoEntry and one teacherLine per stored teacher. It only reads the shared ring and its
 * position.
 */
#include "placement/undo_ring_list.h"

#include "placement/undo_dialog_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <utility>

namespace korva {

namespace {

// The flag names in the order the list shows them.
constexpr std::pair<std::uint16_t, const char*> kFlagNames[] = {
    {kUndoRaum, " Raum"},
    {kUndoStart, " START"},
    {kUndoEnde, " ENDE"},
    {kUndoAbschluss, " ABSCHLUSS"},
    {kUndoGeloescht, " gel\xF6scht"},
    {kUndoVerplant, " gverplant"},
    {kUndoFixiert, " fixiert"},
    {kUndoWiederverplant, " wiederverplant"},
    {kUndoPseudoneu, " Pseudoneu"},
    {kUndoTab, " Tab"},
    {kUndoMitAufsicht, " mitAufs"},
};

std::string teacherLine(const tdaten2& plan, const TUndoEintrag& r, std::size_t j)
{
    std::string line = "       Lk=" + std::to_string(j) + " " +
                       GetEntityShortName(plan, EntityKind::Teachers, r.un_lr[j]) + "(=" + std::to_string(r.un_lr[j]) +
                       " R\xE4ume: un_rr=" + std::to_string(r.un_rr[j]) + ") ";
    const TRaumliste& rooms = r.un_Lrarr[j];
    if (rooms.Anzahl > 0) {
        line += " " + std::to_string(rooms.Anzahl) + " R. un_Lrarr=";
        // Rooms are stored from index 1. The stored count is printed as it is, but at most four
        // names follow it.
        for (std::size_t pos = 1; pos <= rooms.Anzahl && pos <= 4; ++pos)
            line += GetEntityShortName(plan, EntityKind::Rooms, rooms.Raum[pos]) + "|";
        line += " un_ararr=(" + std::to_string(r.un_ararr[j].Anzahl) + ";" + std::to_string(r.un_ararr[j].Lehrer) + ")";
    }
    return line;
}

} // namespace

std::vector<std::string> UndoRingDebugLines(const tdaten2& plan)
{
    if (!programState().UndoRing)
        return {"UND0=NIL"};
    std::vector<std::string> lines{"upo=" + std::to_string(programState().UndoPosition)};
    for (std::int32_t i = 1; i <= kUndoRingSize; ++i) {
        const TUndoEintrag& r = programState().UndoRing->record(i);
        // A Uinfo of 0 marks an unused record.
        if (r.Uinfo == 0)
            continue;
        std::string head = "unr=" + std::to_string(i) + ": Uinfo= ";
        // The flags are tested independently, so one record can show several names; each name
        // brings its own leading blank.
        for (const auto& [bit, name] : kFlagNames)
            if (r.Uinfo & bit)
                head += name;
        head += " ts=" + FormatSlotShortLabel(plan, r.ts);
        lines.push_back(head);
        lines.push_back("       " + DescribeUndoEntry(plan, r));
        if (r.un_lr[0] == 0)
            lines.push_back("      un_lr=0");
        // un_lr[0] holds the number of teachers and the numbers follow from index 1; the second
        // bound keeps the loop inside the array if the count is larger.
        for (std::size_t j = 1; j <= r.un_lr[0] && j <= kUndoLehrerMax; ++j)
            lines.push_back(teacherLine(plan, r, j));
    }
    return lines;
}

} // namespace korva
