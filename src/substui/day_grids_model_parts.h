#pragma once
// What the files of the day grids' logic share: the entry check, the undo journal of a changed
// entry, names of the timetable's entities and typed names looked up. The files: day_grids_model
// (navigation, tidying, sorting, addenda, free texts, deleting rows), day_grids_absence_model,
// day_grids_substitution_model, day_grids_comment_model and day_grids_teacher_conflict.

#include "substui/day_grids_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substdata/undo_journal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korva::day_grids {

using F = std::uint32_t;

inline bool valid(const TTagesplan& day, std::size_t entry) { return entry >= 1 && entry <= day.EintragZahl; }

inline void journal(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t entry)
{
    if (ctx.Journal && valid(day, entry) && !(previous == day.Eintraege[entry])) {
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
        ctx.Journal->CloseUndoGroup();
    }
    if (valid(day, entry) && !(previous == day.Eintraege[entry]))
        day.Geaendert = 1;
}

inline std::string shortName(const tdaten2* plan, TKLRArt kind, std::size_t index)
{
    return plan && index ? GetEntityShortName(*plan, kind, index) : std::string();
}

inline std::string teacherName(const tdaten2* plan, std::size_t teacher)
{
    return plan && teacher ? GetEntityShortName(*plan, EntityKind::Teachers, teacher, true) : std::string();
}

const char* kindWord(TKLRArt kind)
{
    return kind == EntityKind::Classes ? "Klasse" : kind == EntityKind::Teachers ? "Lehrkraft" : "Raum";
}

// A typed name that names nothing: the planner picks from the selection window; without one the
// name is refused with a warning, since the entry must never hold a guess.
inline bool chooseInstead(TKLRArt kind, std::string_view text, std::uint16_t& found, SubstituteAsk* ask,
                   TKLRArt windowKind = 0)
{
    found = 0;
    if (ask && ask->canChoose()) {
        std::uint16_t chosen = 0;
        if (ask->chooseOne(windowKind ? windowKind : kind, chosen) && chosen) {
            found = chosen;
            return true;
        }
        return false;
    }
    const char* word = kind == EntityKind::Subjects ? "Fach" : kind == EntityKind::Periods ? "Stunde" : kindWord(kind);
    ShowWarning(std::string(word) + " \"" + std::string(text) + "\" gibt es im Stundenplan nicht.");
    return false;
}

// Looks a typed short name up; false when it names nothing and nothing was chosen instead.
inline bool lookUp(const tdaten2& plan, TKLRArt kind, std::string_view text, std::uint16_t& found,
            SubstituteAsk* ask = nullptr)
{
    found = 0;
    if (text.empty())
        return true;
    found = FindEntityByShortName(plan, kind, text);
    return found || chooseInstead(kind, text, found, ask);
}

inline std::string periodName(const tdaten2& plan, std::size_t slot)
{
    std::string label = FormatSlotLabel(plan, slot);
    const std::size_t blank = label.find(' ');
    return blank == std::string::npos ? label : label.substr(blank + 1);
}

inline std::uint16_t roomOfTeacher(const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    if (!day.Plan || !teacher || !slot || slot > kMaxSlots)
        return 0;
    const int room = GetTeacherRoom(*day.Plan, teacher, slot, 1);
    return room > 0 ? static_cast<std::uint16_t>(room) : 0;
}

} // namespace korva::day_grids
