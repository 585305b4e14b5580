#pragma once
// The undo ring: 1000 change records used in a circle, written by every operation that places,
// removes, blocks or books rooms in the open plan. The first record of one user action carries
// the action mark 0x800, so that undo takes back whole actions, newest first.
//
// Placement code calls the ring position `upo`; here it is `UndoPosition`.

#include "plandata/program_state.h"
#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace korva {

// Flag bits of `TUndoEintrag::Uinfo`.
inline constexpr std::uint16_t kUndoGeloescht = 0x0001;     // a removal
inline constexpr std::uint16_t kUndoVerplant = 0x0002;      // a placement or new entry
inline constexpr std::uint16_t kUndoFixiert = 0x0004;       // the removed lesson was fixed
inline constexpr std::uint16_t kUndoRaum = 0x0008;          // room record
inline constexpr std::uint16_t kUndoWiederverplant = 0x0010;
inline constexpr std::uint16_t kUndoStart = 0x0020;         // first period of a block
inline constexpr std::uint16_t kUndoEnde = 0x0040;          // last period of a block
inline constexpr std::uint16_t kUndoStapel = 0x0080;        // written while the lesson stack was open
inline constexpr std::uint16_t kUndoPseudoneu = 0x0100;
inline constexpr std::uint16_t kUndoTab = 0x0200;
inline constexpr std::uint16_t kUndoMitAufsicht = 0x0400;   // removal that also gave up a duty
inline constexpr std::uint16_t kUndoAbschluss = 0x0800;     // first record of an action
// Room records carry fixed flag words.
inline constexpr std::uint16_t kUndoRaumEntfernt = 9;
inline constexpr std::uint16_t kUndoRaumBelegt = 10;

inline constexpr std::int32_t kUndoRingSize = 1000;
inline constexpr std::size_t kUndoLehrerMax = 20;

// One change record. Arrays are indexed as numbered (element 0 unused, `un_lr`[0] the count).
struct TUndoEintrag {
    std::uint16_t Uinfo = 0;
    std::uint8_t ts = 0;         // the slot
    std::int32_t un_eintrag = 0; // lesson: the unit; special entry: the code; room: the teacher
    std::array<std::int32_t, kUndoLehrerMax + 1> un_rr{};
    std::array<TRaumliste, kUndoLehrerMax + 1> un_Lrarr{};
    std::array<std::uint16_t, kUndoLehrerMax + 1> un_lr{};
    std::array<TRaumbelegung, kUndoLehrerMax + 1> un_ararr{};
    // Lesson removal: the classes whose entry held the coupling ([0] the count) and the unit
    // each held, so that undo gives every class its own unit of the coupling back.
    std::array<std::uint16_t, kUndoLehrerMax + 1> un_kl{};
    std::array<std::int16_t, kUndoLehrerMax + 1> un_ke{};
    // Lesson removal: the unit of the coupling each teacher of `un_lr` held, as a teacher with
    // two units in one coupling shows only one of them.
    std::array<std::int16_t, kUndoLehrerMax + 1> un_le{};

    bool operator==(const TUndoEintrag&) const = default;
};

// Records own nothing, so the ring is one block and writing a record never allocates.
static_assert(std::is_trivially_copyable_v<TUndoEintrag>);

// A record ends a backward walk when it is marked (any flag word of 0x800 or more) or empty.
inline bool IsUndoActionBoundary(std::uint16_t uinfo) { return uinfo == 0 || uinfo >= kUndoAbschluss; }

// The records, numbered 1..1000, in one fixed block: writing a record never allocates.
class TUndoRing {
public:
    TUndoEintrag& record(std::int32_t n) { return m_records[index(n)]; }
    const TUndoEintrag& record(std::int32_t n) const { return m_records[index(n)]; }

private:
    // Any number maps into 1..1000, so a damaged position can never reach outside the block.
    static std::size_t index(std::int32_t n)
    {
        const std::int32_t m = ((n - 1) % kUndoRingSize + kUndoRingSize) % kUndoRingSize;
        return static_cast<std::size_t>(m);
    }
    std::array<TUndoEintrag, kUndoRingSize> m_records{};
};

// Allocates the ring and clears it; false (and no ring) when memory ran out.
// Ring positions run 1..1000 and wrap; a damaged position is brought into that range first.
std::int32_t NextUndoPosition(std::int32_t p);
// The number of records written going forwards from position `from` to position `to`.
std::int32_t UndoRecordsBetween(std::int32_t from, std::int32_t to);

bool CreateUndoRing();
void FreeUndoRing();

// Work that must leave no undo records (a search's trial placements, building on a plan copy):
// while a pause lives the ring is set aside, and the ring and its position come back with it.
class UndoRecordingPause {
public:
    UndoRecordingPause();
    ~UndoRecordingPause();
    UndoRecordingPause(const UndoRecordingPause&) = delete;
    UndoRecordingPause& operator=(const UndoRecordingPause&) = delete;

private:
    TUndoRing* m_ring;
    std::int32_t m_position;
};
// Empties every record (when the ring exists) and sets the position to 1000.
void ClearUndoRing();
// Moves to the next record. When that record is in use, the oldest action is freed whole:
// it and the records after it are emptied up to the next record that is marked or free.
void AdvanceUndoRing();
// Marks the record after `position`: called with the position from before an action, so the
// mark lands on the action's first record.
void MarkUndoGroupEnd(std::int32_t position);
void ClearUndoEntry(TUndoEintrag& entry);

// For writers: advances the ring, clears the new record and sets its flag word. nullptr
// without a ring.
TUndoEintrag* StartUndoRecord(std::uint16_t uinfo);
// The record at the current position; nullptr without a ring.
TUndoEintrag* CurrentUndoRecord();

// Number of records of the newest action, walking back from the position to its marked first
// record (an empty record ends the walk and does not count). 0 without a ring or when the
// record at the position is empty.
int CountUndoActionRecords();

// What an undo took back: units put back and taken out, and the slots where that happened.
struct UndoResult {
    TAuswahlMenge unitsPutBack;
    TAuswahlMenge unitsTakenOut;
    TSlotSet slotsPutBack;
    TSlotSet slotsTakenOut;
};

// Takes back the newest records, newest first, until the first record of the action (or an
// empty record) has been taken back, or the position reaches `stopPos`. Pass -1 to take back
// exactly one action, or the position seen before an action to take back all that it wrote.
// Every record taken back is emptied and the position moves back by one.
void UndoLastStepCollect(tdaten2& plan, std::int32_t stopPos, UndoResult& result);
void UndoLastStep(tdaten2& plan, std::int32_t stopPos);
// Takes back action by action until the position is back at `mark`; false when an undo moved
// nothing before the mark was reached (the ring no longer holds what lies between). True
// without a ring.
bool UndoBackTo(tdaten2& plan, std::int32_t mark);

// The ring position now: what a later undo can come back to.
inline std::int32_t CurrentUndoPosition() { return programState().UndoPosition; }
// False while there is no ring (or it is set aside): changes then leave no records.
inline bool IsRecordingUndo() { return programState().UndoRing != nullptr; }

// One user action: remembers the position before the first change; commit marks the action's
// first record when something was written, rollback takes back everything written since.
class UndoAction {
public:
    UndoAction() : m_start(CurrentUndoPosition()) {}
    std::int32_t start() const { return m_start; }
    bool wroteRecords() const { return programState().UndoRing && programState().UndoPosition != m_start; }
    void commit() const
    {
        if (wroteRecords())
            MarkUndoGroupEnd(m_start);
    }
    void rollback(tdaten2& plan) const { UndoLastStep(plan, m_start); }

private:
    std::int32_t m_start;
};

} // namespace korva
