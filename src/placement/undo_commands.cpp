#include "placement/undo_commands.h"

#include "plandata/undo_ring.h"

namespace korva {

std::int32_t UndoPositionNow() { return programState().UndoPosition; }

bool UndoWrittenSince(std::int32_t position) { return programState().UndoRing && programState().UndoPosition != position; }

bool UndoNewestActionSince(tdaten2& plan, std::int32_t position)
{
    if (!UndoWrittenSince(position))
        return false;
    UndoLastStep(plan, -1);
    return true;
}

bool UndoEverythingSince(tdaten2& plan, std::int32_t position)
{
    if (!UndoWrittenSince(position))
        return false;
    // Each step moves back by at least one record; a step that does not (an empty record
    // behind the start) ends the loop rather than spinning.
    for (std::int32_t steps = 0; steps < kUndoRingSize && UndoWrittenSince(position); ++steps) {
        const std::int32_t before = programState().UndoPosition;
        UndoLastStep(plan, position);
        if (programState().UndoPosition == before)
            break;
    }
    return true;
}

void DropUndoHistory() { ClearUndoRing(); }

void MarkRecordsForLessonStack(bool open)
{
    if (open) {
        programState().UndoSetzInfo |= kUndoStapel;
        programState().UndoLoeschInfo |= kUndoStapel;
    } else {
        programState().UndoSetzInfo &= static_cast<std::uint16_t>(~kUndoStapel);
        programState().UndoLoeschInfo &= static_cast<std::uint16_t>(~kUndoStapel);
    }
}

std::vector<LessonStackRecord> LessonStackRecordsSince(std::int32_t position)
{
    std::vector<LessonStackRecord> records;
    if (!UndoWrittenSince(position))
        return records;
    std::int32_t p = position;
    // At most one turn of the ring, so a damaged position cannot keep the walk going.
    for (std::int32_t steps = 0; steps < kUndoRingSize; ++steps) {
        p = NextUndoPosition(p);
        const TUndoEintrag& r = programState().UndoRing->record(p);
        if (r.Uinfo & kUndoStapel) {
            LessonStackRecord s;
            s.removal = (r.Uinfo & 3) == kUndoGeloescht;
            s.placement = (r.Uinfo & 3) == kUndoVerplant;
            s.blockStart = (r.Uinfo & kUndoStart) != 0;
            s.placedAgain = (r.Uinfo & kUndoWiederverplant) != 0;
            s.entry = r.un_eintrag;
            s.slot = r.ts;
            s.planKind = r.un_rr[1];
            s.planIndex = r.un_rr[2];
            records.push_back(s);
        }
        if (p == programState().UndoPosition)
            break;
    }
    return records;
}

} // namespace korva
