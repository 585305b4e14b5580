/*
 * Supplies weekday abbreviations, a clamp to byte range and the captions of the plan display
 * modes. Both caption functions go through modeTexts, whose nullptr for an unknown kind or mode
 * becomes "PM", so the table is indexed in one place only.
 */
#include "plandata/settings_helpers.h"

namespace korva {

namespace {

struct ModeTexts {
    const char* shortText;
    const char* longText;
};

// [kind][mode - 1] for class, teacher and room plans.
const ModeTexts kModeTexts[3][7] = {
    {{"F/L", "Fach/Lehrkr."},
     {"L/R", "Lehrkr./Raum"},
     {"Kop", "Koppel/Lehrkr."},
     {"FLR", "Fach/Lehrkr./Raum"},
     {"DF/L", "Fachbez./Lehrkr.bez."},
     {"DL/R", "Lehrkr.bez/Raum"},
     {"DFLR", "Fachbez./Lkr.bez/Raum"}},
    {{"K/F", "Klasse/Fach"},
     {"F/R", "Fach/Raum"},
     {"Kop", "Koppel/Fach"},
     {"KFR", "Klasse/Fach/Raum"},
     {"DK/F", "Klassenbez./Fachbez."},
     {"DF/R", "Fachbez./Raum"},
     {"DKFR", "Kl.bez./Fachbez./Raum"}},
    {{"L/F", "Lehrkr./Fach"},
     {"L/K", "Lehrkr./Klasse"},
     {"L/K", "Lehrkr./Klasse"},
     {"LKF", "Lehrkr./Klasse/Fach"},
     {"DL/F", "Lehrkr.bez/Fachbez."},
     {"DL/K", "Lehrkr.bez./Klassenbez."},
     {"DLKF", "Lkr.bez./Kl.bez./Fachbez."}},
};

const ModeTexts* modeTexts(std::uint8_t planKind, std::uint8_t mode)
{
    // Must come before the table access: mode 0 would index -1 and mode 8 would lie past the row.
    if (mode < 1 || mode > 7)
        return nullptr;
    switch (planKind) {
    case 1:
    case 240: return &kModeTexts[0][mode - 1];
    case 2: return &kModeTexts[1][mode - 1];
    case 3: return &kModeTexts[2][mode - 1];
    default: break;
    }
    return nullptr;
}

} // namespace

std::string GetWeekdayAbbreviation(std::uint8_t day)
{
    static const std::string days = "  MoDiMiDoFrSaSo";
    // Day 1 starts at 2 ("Mo") and day 7 at 14 ("So"). Day 8 gives 16, the text's length, and is
    // answered with an empty text; substr would throw for starts beyond that.
    const std::size_t start = 2u * day;
    return start < days.size() ? days.substr(start, 2) : std::string();
}

std::uint8_t ClampToByte(std::int32_t value)
{
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<std::uint8_t>(value);
}

std::string GetPlanModeShortText(std::uint8_t planKind, std::uint8_t mode)
{
    const ModeTexts* t = modeTexts(planKind, mode);
    return t ? t->shortText : "PM";
}

std::string GetPlanModeText(std::uint8_t planKind, std::uint8_t mode)
{
    const ModeTexts* t = modeTexts(planKind, mode);
    return t ? t->longText : "PM";
}

} // namespace korva
