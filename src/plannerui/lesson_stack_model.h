#pragma once
// What the lesson stack holds and shows. The stack keeps no list of its own: while it is open
// every removal and placement record of the undo ring carries the stack bit, and the entries
// are read back from the records written since the stack opened. A lesson taken out becomes an
// entry; placing it again (one record per period) consumes it once all its periods are back.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

namespace lessonstack {

// One lesson or special entry taken out of the plan.
struct TStapelEintrag {
    std::int32_t Code = 0;    // the unit (> 0) or the plan code of a special entry (< 0)
    std::uint8_t Slot = 0;    // the slot it was taken from
    std::uint8_t Laenge = 1;  // a unit's block size, else 1
    std::uint8_t Art = 1;     // 1 class plan, 2 teacher plan, 3 room plan
    std::int16_t Nummer = 0;  // the class, teacher or room whose plan held it
    bool operator==(const TStapelEintrag&) const = default;
};

inline constexpr int kCapacity = 101;
inline constexpr const char* kFullMessage = "Der Stapel kann keinen weiteren Eintrag aufnehmen";

class LessonStack {
public:
    // Opens the stack: the records written from now on carry the stack bit.
    void Start(int klasse, int teacher, int slot);
    // Closes it: the records are written without the bit again.
    void Stop();
    bool IsOpen() const { return m_open; }

    // Rebuilds the entries from the records after `UndoStart`. `inputKind` is the kind of the
    // active input plan (0 without one): a unit taken out is put back into that side's plan.
    // Every entry beyond the capacity is refused with the message.
    void Rebuild(const tdaten2& plan, int inputKind);

    // Takes back every action since the stack opened (also those of other windows).
    void UndoAll(tdaten2& plan);

    const std::vector<TStapelEintrag>& Entries() const { return m_entries; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The line of entry i.
    std::string Text(const tdaten2& plan, int i) const;
    std::vector<std::string> Lines(const tdaten2& plan) const;
    // The newest entry that is a unit; -1 when none.
    int NewestUnitEntry() const;

    std::int32_t UndoStart = 0;
    int StartKlasse = 0;
    int StartLehrer = 0;
    int StartSlot = 0;

private:
    void append(const tdaten2& plan, std::int32_t code, std::uint8_t slot, std::int32_t kind, std::int32_t number,
                int inputKind);
    void consume(const tdaten2& plan, std::int32_t code, std::uint8_t slot);

    bool m_open = false;
    std::vector<TStapelEintrag> m_entries;
    std::array<std::uint8_t, 2048> m_geloescht{};
    std::array<std::uint8_t, 2048> m_gesetzt{};
};

} // namespace lessonstack
} // namespace korva
