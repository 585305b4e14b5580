#pragma once
// The page "Fachräume" of the base-data editor without a display: each subject-room group is
// one row of two grids, its subjects on the left (in any order) and its rooms on the right (in
// the order they are tried). Typing a short name into a cell puts that subject into the row's
// group or that room into the place; a trailing empty group takes a new one.

#include "plandata/entity_kinds.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korva {

struct tdaten2;

class SubjectRoomGroupsModel {
public:
    using Chooser = std::function<bool(TKLRArt kind, std::uint16_t& number)>;
    SubjectRoomGroupsModel(tdaten2& plan, Chooser choose = {});

    // Header row and one row per group; 17 columns on either side.
    int rowCount() const;
    static constexpr int kColumns = 17;
    std::string subjectText(int row, int column) const;
    std::string roomText(int row, int column) const;

    // Entering the page: the trailing empty group.
    void enter();
    // Leaving: every group compacted, the empty ones deleted.
    void leave();

    // Editing a subject cell begins: the subject it names is remembered, to leave the group
    // when another name is committed.
    void beginSubjectEdit(int row, int column);
    // Commits a typed subject short name into the row's group; an unknown name lets the user
    // choose a subject.
    void commitSubject(int row, int column, const std::string& text);
    // Commits a typed room short name into the place (row = group, column = place).
    void commitRoom(int row, int column, const std::string& text);
    // Delete: the subject of the cell leaves its group, or the room place is emptied.
    void clearSubject(int row, int column);
    void clearRoom(int row, int column);
    // Insert in the room grid: the places from the column on move one right.
    bool insertRoomPlace(int row, int column);
    // Moves the room of one place to another place of any group; false (and a beep) for places
    // outside the groups.
    bool moveRoom(int fromGroup, int fromPlace, int toGroup, int toPlace);

    // The room of a right-grid cell, 0 for none.
    std::size_t roomAt(int row, int column) const;

private:
    std::size_t subjectAt(int row, int column) const;
    std::optional<std::uint16_t> find(TKLRArt kind, const std::string& text);
    void renewTrailingGroup();

    tdaten2& m_plan;
    Chooser m_choose;
    std::size_t m_rememberedSubject = 0;
};

} // namespace korva
