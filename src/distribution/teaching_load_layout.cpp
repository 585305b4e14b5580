/*
 * Reads and writes the window's panel sizes through one table that pairs a settings key with a
 * struct member, so a new size needs only its member and a table entry to be both loaded and
 * saved.
 */
#include "distribution/teaching_load_layout.h"

#include "plandata/ini_file.h"

namespace korva {

namespace {

constexpr const char* kSection = "Deputatsfenster";
constexpr int kSmallest = 20;
constexpr int kLargest = 8000;

struct Key {
    const char* name;
    int TeachingLoadLayout::*member;
};
constexpr Key kKeys[] = {{"LListeWunsch", &TeachingLoadLayout::LListeWunsch}, {"GB4_h", &TeachingLoadLayout::GB4_h},
                         {"WunschLB_w", &TeachingLoadLayout::WunschLB_w},     {"Pa14_w", &TeachingLoadLayout::Pa14_w},
                         {"RG4_w", &TeachingLoadLayout::RG4_w},               {"Pa3_h", &TeachingLoadLayout::Pa3_h},
                         {"Pa2_w", &TeachingLoadLayout::Pa2_w},               {"Pa31_w", &TeachingLoadLayout::Pa31_w},
                         {"Pl0_h", &TeachingLoadLayout::Pl0_h},               {"Breite6", &TeachingLoadLayout::Breite6}};

} // namespace

void TeachingLoadLayout::Read(const tnewinifile& ini)
{
    for (const Key& key : kKeys) {
        // The member's present value is the fallback for a missing key, and a value outside
        // 20..8000 leaves it alone. The defaults therefore hold only if Read is called on a fresh
        // object.
        const int value = ini.ReadInteger(kSection, key.name, this->*key.member);
        if (value >= kSmallest && value <= kLargest)
            this->*key.member = value;
    }
}

void TeachingLoadLayout::Write(tnewinifile& ini, bool rightPanelVisible) const
{
    for (const Key& key : kKeys)
        if (rightPanelVisible || key.member != &TeachingLoadLayout::Pa2_w)
            ini.WriteInteger(kSection, key.name, this->*key.member);
}

} // namespace korva
