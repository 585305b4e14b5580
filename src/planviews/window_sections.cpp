#include "planviews/window_sections.h"

#include "plandata/form_placement.h"
#include "plandata/program_settings.h"

namespace korva {

void RestoreWindowPlacement(platform::PlaceableWindow& window, const std::string& section)
{
    if (MainIniFile)
        RestoreFormPlacement(*MainIniFile, window, section);
}

void SaveWindowPlacement(const platform::PlaceableWindow& window, const std::string& section)
{
    if (MainIniFile)
        SaveFormPlacement(*MainIniFile, window, section);
}

} // namespace korva
