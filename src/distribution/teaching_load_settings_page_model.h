#pragma once
// The page "Einstellungen" of the teaching-load window: releasing a unit also takes its placed
// lessons out of the plan, the file of the teachers' wishes, and the width of the hour columns
// of the teaching-load matrix.

#include <string>
#include <string_view>

namespace korva {

class LoadDistributionPageModel;

inline constexpr int kMinHourColumnWidth = 15;
inline constexpr int kMaxHourColumnWidth = 50;

struct WishFileShown {
    std::string folder; // the label
    std::string name;   // the edit field
};
// The folder and the file name of the setting "Wunschdatei".
WishFileShown DescribeWishFile(std::string_view setting);

// "Übernehmen": the matrix takes the width (held to 15..50) and is rebuilt for its teachers.
// Returns the width taken.
int ApplyHourColumnWidth(LoadDistributionPageModel& page, int width);

} // namespace korva
