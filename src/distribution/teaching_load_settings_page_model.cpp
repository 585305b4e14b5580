#include "distribution/teaching_load_settings_page_model.h"

#include "distribution/load_distribution_page_model.h"

#include <algorithm>

namespace korva {

WishFileShown DescribeWishFile(std::string_view setting)
{
    if (setting.empty())
        return {};
    // The setting may come from the other platform's settings with backslashes.
    std::string text(setting);
    const std::size_t cut = text.find_last_of("/\\");
    if (cut == std::string::npos)
        return {std::string(), text};
    return {text.substr(0, cut + 1), text.substr(cut + 1)};
}

int ApplyHourColumnWidth(LoadDistributionPageModel& page, int width)
{
    const int taken = std::clamp(width, kMinHourColumnWidth, kMaxHourColumnWidth);
    page.grid().Stundenbreite = taken;
    const TAuswahlMenge teachers = page.grid().Lehrermenge(); // a copy: loading rebuilds the set
    page.LoadTeachers(teachers);
    return taken;
}

} // namespace korva
