#pragma once
// The page "Deputatsverteilung" of the teaching-load window: the list of lesson units still to
// give (or all of them), the matrix of teachers, which teachers the matrix shows, the status
// texts and the moves of a unit between the list and the matrix rows. Every move goes straight
// into the plan through the teacher-assignment operations.

#include "distribution/teaching_load_grid_model.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct DistributionListEntry {
    std::size_t unit = 0;
    std::string text; // Windows-1252
    Color colour = 0;
};

class LoadDistributionPageModel {
public:
    explicit LoadDistributionPageModel(tdaten2& plan);

    TDepuGridModel& grid() { return m_grid; }
    const TDepuGridModel& grid() const { return m_grid; }
    tdaten2& plan() { return m_plan; }

    // Recounts every hour sum, takes the units of all coupling rings and rebuilds every row.
    void RecountAndRefresh();
    // Loads the matrix with a teacher set (placeholders are left out) and refreshes its rows.
    void LoadTeachers(const TAuswahlMenge& teachers);
    void LoadAllTeachers();
    void SetSortOrder(int order);
    void SetRowWidthBasis(int basis);
    int Gesamtstunden() const { return m_total; }

    // The teachers the filters choose: qualified for a subject of both subject filters, and,
    // when the class filter does not hold every class, holding a unit of one of its classes.
    TAuswahlMenge TeachersByFilter() const;

    // The unit list.
    TAuswahlMenge SubjectFilter, ClassFilter;
    TAuswahlMenge SubjectFilter1, SubjectFilter2, TeacherClassFilter;
    bool AlsoAssigned = false;
    int Listenmodus = 1; // 1 subject and class filters, 2 the current teacher
    bool StundenAusPlanLoeschen = false;
    std::vector<DistributionListEntry> BuildUnitList() const;
    static std::string ListTotalText(const tdaten2& plan, const std::vector<DistributionListEntry>& list);

    // Texts of the status bar, the group caption and the teacher search.
    std::string UnitStatusText(std::size_t unit) const;
    std::string TeacherStatusText(std::size_t teacher) const;
    std::string FreeHoursCaption() const;
    std::string SearchTeachers(std::size_t klasse, std::size_t subject) const;

    // The info box beside the matrix: 0 all wishes of the teacher, 1 his open wishes, 2 the class
    // wishes of the class, 3 the lessons of the class, 4 the statistics of open lessons by subject.
    // Without the teacher (0, 1) or the class (2, 3) there are no lines; the window then keeps what
    // the box shows.
    std::vector<DistributionListEntry> InfoBoxLines(int mode, std::size_t teacher, std::size_t klasse) const;
    static constexpr Color kInfoBoxColour = 0xFFFFFFFFu; // the list's own background

    // A drop of the unit on a matrix row: true when the unit changed teacher. Asks before fixed
    // placed lessons lose their fixing.
    bool DropOnRow(std::size_t unit, int row);
    // A drop of a matrix block on the list: the unit goes back to a placeholder teacher.
    bool DropOnList(std::size_t unit, bool askClassLeader);

    // The slots at which the unit or a unit of its coupling ring is placed.
    TSlotSet PlacedRingSlots(std::size_t unit) const;
    // Marks the matrix rows whose teacher is free at every placed slot of the unit: their name
    // cells turn yellow, the others button face. Returns the label under the matrix, "Mgl:"
    // followed by the short name and "/" of each free teacher; with timetable information off
    // nobody is marked.
    std::string MarkFreeTeachers(std::size_t unit, bool planInfo);

    int CurrentRow = 0;
    std::size_t AktuellerLehrer = 0;
    std::size_t AktuelleKlasse = 0;

private:
    tdaten2& m_plan;
    TDepuGridModel m_grid;
    int m_total = 0;
};

} // namespace korva
