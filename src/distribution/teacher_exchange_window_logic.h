#pragma once
// What the teacher exchange window "Ersatzlehrkraft" decides: its four modes (0 swap the
// teachers of two units, directly or in a chain; 1 a replacement teacher for a unit; 2 supervised
// lessons for a trainee; 3 lessons a teacher could take over), the filters, the lines of its
// lists with their colours, the captions, the marks of its two plans and the commands.

#include "distribution/teacher_exchange_search.h"
#include "plandata/entity_kinds.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::uint32_t kExchangeNormalText = 0xFFFFFFFFu;

struct ExchangeListLine {
    std::string text;
    std::size_t tag = 0; // a unit (modes 0, 2, 3, chain steps) or a teacher (mode 1); 0 none
    std::uint32_t colour = kExchangeNormalText;
};

struct ExchangeSlotMark {
    std::size_t slot = 0;
    std::uint32_t frame = 0xFFFFFFFFu;      // none
    std::uint32_t background = 0xFFFFFFFFu; // none
};

class TeacherExchangeLogic {
public:
    explicit TeacherExchangeLogic(tdaten2& plan);

    tdaten2& plan() { return m_plan; }

    int mode() const { return m_mode; }
    std::size_t startUnit() const { return m_startUnit; }
    std::size_t teacher() const { return m_teacher; }
    std::size_t candidate() const { return m_candidate; }
    bool chainView() const { return m_chainView; }

    // Changing the mode leaves the chain view unless it stays in mode 0 and sets the allowed
    // collisions back to 0; the caller then sets the mode up for a unit or a teacher.
    void setMode(int mode);
    // Modes 0 and 1 with a start unit (0 none), modes 2 and 3 with a teacher.
    void setUpForUnit(std::size_t unit, bool freshFilters);
    void setUpForTeacher(std::size_t teacher, bool freshFilters);
    void setDefaultFilters();

    // Parameters the controls set.
    TAuswahlMenge specialHours;
    TAuswahlMenge subjects, classes, teachers;
    int collisions = 0;
    int hours = 0;
    bool anyHours = true;
    int levels = 3;
    bool showRatings = false;
    bool keepRooms = false;
    int yearFrom = 0, yearTo = 0;

    TeacherExchangeParams params() const;
    // "Präsenzen müssen direkt aus dem Plan gelöscht werden" for the presence hour, which is
    // taken out; false then.
    bool setSpecialHours(const TAuswahlMenge& set);
    void setSeminarAllowed(bool allowed);
    // The classes whose year level lies in the range; false when the range is empty.
    bool applyYearRange();

    // The list of the mode (not in chain view); the first line is chosen.
    std::vector<ExchangeListLine> buildList();
    void choose(std::size_t tag);

    // The chain view: the search (every chain is heard of as it is found) and its lines.
    bool searchChains(SearchEvents events, const std::function<void(const ExchangeListLine&)>& found);
    void leaveChainView();
    std::vector<ExchangeListLine> chainSteps(std::size_t chain) const;
    std::vector<std::string> chainWishRemarks(std::size_t chain);

    // Texts.
    std::string groupCaption() const;
    std::string windowCaption() const;
    std::string executeCaption() const; // empty: the button is hidden
    std::string startUnitText() const;
    std::string buildButtonCaption() const;
    std::string listCaption() const;
    std::string helpPage() const;
    std::string specialHoursText() const;
    std::string setText(TKLRArt kind, const TAuswahlMenge& set) const;

    // The teachers of the two plans and their marks.
    std::size_t leftTeacher() const { return m_teacher; }
    std::size_t rightTeacher() const;
    std::vector<ExchangeSlotMark> leftMarks() const;
    std::vector<ExchangeSlotMark> rightMarks() const;

    // The execute button of the mode; true when the plan changed (modes 0 and 1 then close the
    // window, modes 2 and 3 set themselves up again).
    bool execute();
    // Carries out the chosen chain; true when done (the window closes).
    bool executeChain(std::size_t chain);

private:
    std::vector<ExchangeListLine> swapList();
    std::vector<ExchangeListLine> replacementList();
    std::vector<ExchangeListLine> lessonList();
    std::string unitText(std::size_t unit) const;
    std::string fullName(std::size_t teacher) const;
    std::string classSubjectLabel(std::size_t unit) const;

    tdaten2& m_plan;
    int m_mode = 0;
    std::size_t m_startUnit = 0;
    std::size_t m_teacher = 0;
    TSlotSet m_startSlots;
    std::size_t m_slotCount = 0;
    std::size_t m_candidate = 0;
    bool m_chainView = false;
};

} // namespace korva
