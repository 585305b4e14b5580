#pragma once
// The commands of the teaching-load window on one lesson unit of its unit list, the window's
// caption with the hours of all couplings, and the entries of its menu "Auswertungen", which
// open the analysis window on a page and tell it which evaluation to run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korva {

struct tdaten2;

// "Unterricht komplett  löschen": the lessons of the unit's coupling leave the timetable, then
// every unit of the coupling is deleted (units outside it never). One step of the teaching
// distribution's undo list. False when there is no such unit or nothing could be done.
bool DeleteLessonCompletely(tdaten2& plan, std::size_t unit);

// The popup's title: the text of the line under the mouse, "???" without one.
std::string UnitPopupTitle(const std::string& lineText);

// The window caption: the plan's file, the title and the hours of all couplings.
std::string TeachingLoadCaption(const std::string& planFile, int totalHours);

struct EvaluationMenuItem {
    const char* name;
    const char* caption;
    std::uint16_t page;
    std::int32_t command;
};
// The evaluations in menu order; the last entry closes the analysis window.
std::span<const EvaluationMenuItem> EvaluationMenuItems();
// "Kopplungen bearbeiten": the page of the teachers in couplings.
inline constexpr EvaluationMenuItem kCouplingsEvaluation{"LKoppMp", "Kopplungen bearbeiten", 3, 31};

} // namespace korva
