#pragma once
// The standard layouts shipped with the program, one for each entry of the timetable
// planner's default print menu, each built on a skeleton of the layout wizard: week plans of
// classes, teachers and rooms, week plans of class grades, collective plans of all slots
// against all classes, teachers or rooms, and the supervision plan. All are landscape A4
// sheets headed with their title and the school's title.

#include "printing/print_layout.h"

#include <span>
#include <string_view>

namespace korva {

// `letter` "k" (class plans), "l" (teacher plans) or "r" (room plans): one sheet per class,
// teacher or room, its week as periods down and days across, each lesson with its subject and
// the teacher, class or room that goes with it. False for another letter or when memory runs
// out.
bool MakeStandardPlanLayout(char letter, tdruckformat2& layout);

// One sheet per class grade that has lessons: every lesson of the grade's classes in its
// period, with subject, teacher, room and classes, two entries side by side.
bool MakeGradePlanLayout(tdruckformat2& layout);

// `letter` "k", "l" or "r": one table of all slots down against all classes, teachers or rooms
// across, continued on further sheets where it is too wide or too long. False for another
// letter or when memory runs out.
bool MakeCollectivePlanLayout(char letter, tdruckformat2& layout);

// The supervision places down against the days and supervision times across, each cell
// naming the teachers on duty; places and times without duties are left out.
bool MakeSupervisionPlanLayout(tdruckformat2& layout);

// The exam supervisions of the substitution planner's exam plan: one sheet per exam day with
// the periods down against the exam rooms across, each cell naming the supervisors of the room
// in that period; periods and rooms without supervisions are left out.
bool MakeExamSupervisionLayout(tdruckformat2& layout);

// A layout of the default print menu: the file name the menu gives, the name the example
// school ships it under, and what makes it.
struct ShippedLayout {
    const char* menuFile;
    const char* exampleFile;
    bool (*make)(tdruckformat2& layout);
};
std::span<const ShippedLayout> ShippedLayouts();
// The layout of one of those menu file names; false for another name or when memory runs out.
bool MakeShippedLayout(std::string_view menuFile, tdruckformat2& layout);

} // namespace korva
