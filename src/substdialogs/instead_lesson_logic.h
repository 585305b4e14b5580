#pragma once
// What the dialog "Stattstunde" decides for an instead lesson ("statt "): which lesson of the
// substitute with the same classes moves into the entry's slot. The relocation's counterpart on
// the source day is taken away while the choice is open and rebuilt from the chosen source when
// it closes; the whole choice is one undo step. The window qt_instead_lesson_dialog shows it.

#include "substdata/day_lessons.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

class SubstContext;
struct TTagesplan;

class InsteadLessonChoice {
public:
    // Takes the counterpart away and collects the classes of the moved lesson (the marks of the
    // day are cleared afterwards).
    InsteadLessonChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry);

    bool valid() const { return m_entry != 0; }
    std::size_t entry() const { return m_entry; }
    std::size_t substitute() const;
    // School days from the entry's day to the source (signed) and the source's week slot.
    int offset() const { return m_offset; }
    std::size_t slot() const { return m_slot; }
    std::uint16_t reference() const;
    bool atEdge() const { return m_edge; }
    const TKlassenliste& classes() const { return m_classes; }
    std::string caption() const;
    // "von (15.12.) 3.St." and the like, with "(keine Randstunde!)" when the source is no edge.
    std::string status() const;

    // A week slot of the plan clicked: taken as the new source when the substitute's lesson
    // there has the same classes on that day. False when the source stays.
    bool pickSlot(std::size_t slot);
    // "&Nächste" / "&Vorherige".
    bool step(bool forward);
    // OK: the chosen source goes into the entry.
    void accept();
    // Closing (after OK or cancel): the counterpart is rebuilt from the entry and the undo group
    // closed. Safe to call once; the destructor calls it when nobody did.
    void finish();
    ~InsteadLessonChoice();
    InsteadLessonChoice(const InsteadLessonChoice&) = delete;
    InsteadLessonChoice& operator=(const InsteadLessonChoice&) = delete;

private:
    void computeEdge();

    SubstContext& m_ctx;
    TTagesplan& m_day;
    std::size_t m_entry = 0;
    int m_offset = 0;
    std::size_t m_slot = 0;
    bool m_edge = false;
    bool m_finished = false;
    TKlassenliste m_classes;
};

} // namespace korva
