#pragma once
// The lines of the entity list box `TALLListBox`: filled from the open plan by a list kind
// (`WahlArt`): classes, teachers, rooms or subjects; the units of a class or a teacher (all,
// open, placeable at a slot, in the pool); who is free or busy at a slot; special hours; the
// pool's units; a unit's coupling and the units possible at a slot; the pool's protocol.
// Behind every line it keeps an entity number and a kind byte for the owning window.

#include "plandata/display_colors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct EntityLineRecord {
    std::int32_t entity = 0;   // class, teacher, room, subject or unit; -n special hour n; 0 none
    std::uint8_t kind = 0;     // 1 class, 6 lesson unit, 0 otherwise
    Color text = colors::WindowText;
    Color background = colors::WindowBackground;
    Color frame = colors::WindowBackground;
    std::uint8_t frameWidth = 0;
    bool operator==(const EntityLineRecord&) const = default;
};

class EntityListModel {
public:
    // Records exist for the lines 0..2048 and for every further line the list holds.
    static constexpr int kRecords = 2049;

    EntityListModel();
    virtual ~EntityListModel() = default;

    std::uint8_t WahlArt() const { return m_wahlArt; }
    // Rebuilds the list, also for the same kind.
    void SetWahlArt(std::uint8_t kind);
    void ShowList(std::int32_t klasse, std::int32_t teacher, std::int32_t value, int slot, std::uint8_t kind,
                  bool classMode);
    void Refresh() { SetWahlArt(m_wahlArt); }

    std::int32_t KWert = 0;
    std::int32_t LWert = 0;
    std::int32_t vWert = 0;
    std::int32_t KlfWert = 0;
    bool ClassMode = false;
    std::uint8_t Slot = 0;
    std::uint8_t PreviousKind() const { return m_previousKind; }

    int Count() const { return static_cast<int>(m_texts.size()); }
    const std::string& Text(int line) const;
    const std::vector<std::string>& Texts() const { return m_texts; }
    const std::string& Hint() const { return m_hint; }

    std::int32_t GetItemEntry(int line, std::uint8_t& kind) const;
    EntityLineRecord Record(int line) const;
    // A colour given as 0 keeps the stored one; the frame width is always stored.
    void SetItemEntry(int line, std::int32_t entity, std::uint8_t kind, Color text, Color background, Color frame,
                      std::uint8_t frameWidth);
    void SetItemColors(int line, Color text, Color background, Color frame, std::uint8_t frameWidth);
    void ResetEntries();
    // Lines that a window writes itself after choosing a kind of its own (the analyses of the
    // main plan window); a colour given as 0 keeps the list's.
    void AppendLine(std::string text, std::int32_t entity, Color textColor, Color background, Color frame,
                    std::uint8_t frameWidth);
    void SetHint(std::string hint);

    int Selected() const { return m_selected; }
    void SetSelected(int line) { m_selected = line >= 0 && line < Count() ? line : -1; }
    std::int32_t AktListWert() const;
    std::uint8_t Aktlistart() const;

    // Drawn bold: an open unit in the plain unit lists; italic: a special hour there.
    bool IsBoldLine(int line) const;
    bool IsItalicLine(int line) const;

    // The unit may go to the slot: the open pool decides while it is open, else the slot test
    // finds no problem.
    static bool CanPlaceAt(const tdaten2& plan, int mode, int slot, int unit, std::uint32_t tests);
    // "Ma Mei 2/4 (Spo)": subject and teacher (class view) or class and subject, placed and
    // weekly hours, the coupling.
    static std::string FormatUnitLine(const tdaten2& plan, int unit, bool teacherView);

protected:
    // After every rebuild of the lines.
    virtual void linesChanged() {}

private:
    void addLine(std::string text, std::int32_t entity, std::uint8_t kind = 0, Color textColor = 0, Color background = 0);
    void fill(const tdaten2& plan);
    void fillUnitList(const tdaten2& plan, bool teacherList);
    void sortUnits(const tdaten2& plan, int last);
    void fillPoolUnits(const tdaten2& plan);
    void fillComposition(const tdaten2& plan);
    void fillPoolProtocol(const tdaten2& plan);
    void addUnitComposition(const tdaten2& plan, int unit);
    void addUnitLines(const tdaten2& plan, int unit);
    void addClassCouplingsAtSlot(const tdaten2& plan, int klasse, int slot, int unit);
    EntityLineRecord& record(int line);

    std::uint8_t m_wahlArt = 0;
    std::uint8_t m_previousKind = 0;
    std::vector<std::string> m_texts;
    std::vector<EntityLineRecord> m_records;
    std::vector<bool> m_listedClasses;
    std::vector<bool> m_listedRingUnits;
    int m_selected = -1;
    std::string m_hint;
};

} // namespace korva
