#pragma once
// The state of the timetable planner's top layer that its main window sets and owns: the
// program folder, the working area, the open base-data editor and main plan window with its
// list and problem switches, and the plan file commands' memory (the save check installed at
// start, the file read incompletely, the start-up plan that could not be read, the fingerprint
// of the plan as last saved). One object holds them; ResetPlannerServices() puts every one back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

struct tdaten2;
class THauptplan;

struct PlannerServices {
    // The folder of the program file; the main window makes it the current folder.
    std::filesystem::path Programmordner;
    // Bottom of the working area under the main window strip, in pixels.
    std::int32_t ArbeitsflaecheUnten = 0;
    // The base-data editor is open.
    bool GrundformOffen = false;
    // Started with --entwickler: the developer menu "Privat" is shown and its tools work.
    bool DeveloperToolsEnabled = false;
    // The source of the active plan was set by a double click in one of the main plan window's
    // lists.
    bool ListenEingabe = false;
    // "Probleme" is ticked: the lower list shows the problems of the last placement by hand.
    bool ProblemeAnzeigen = false;
    std::uint64_t LetzteProbleme = 0;
    // The one main plan window; nullptr before the main window's start-up made it.
    THauptplan* Hauptplan = nullptr;

    // SetPlanSaveCheck of plan_file_commands.h.
    bool (*planSaveCheck)(const tdaten2& plan) = nullptr;
    // The file the open plan was read from when that read was incomplete.
    std::string incompleteFile;
    // The start-up plan that is there but could not be read; the settings keep it as the last
    // plan.
    std::string unreadStartupFile;
    // The plan text's size and hash when it was last loaded or saved.
    std::size_t savedPlanSize = 0;
    std::size_t savedPlanHash = 0;
};

PlannerServices& plannerServices();
// Every value back to its start value (for tests).
void ResetPlannerServices();

} // namespace korva
