/*
 * Forwards a window and its section name to the form placement routines, testing the settings file
 * pointer on every call because those routines take the file by reference.
 */
#include "planviews/window_sections.h"

#include "plandata/form_placement.h"
#include "plandata/program_settings.h"

namespace korva {

void RestoreWindowPlacement(platform::PlaceableWindow& window, const std::string& section)
{
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, window, section);
}

void SaveWindowPlacement(const platform::PlaceableWindow& window, const std::string& section)
{
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, window, section);
}

} // namespace korva
