#pragma once
// What the files of the layout wizard's logic share: clamped element values and inserting sized
// elements. layout_wizard_skeleton builds the standard layouts and finds their roles again,
// layout_wizard_logic holds `LayoutWizardLogic`'s editing, layout_wizard_preview its overview and
// detail view.

#include "printing/element_tree.h"
#include "printing/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korva::layout_wizard {

inline std::int16_t s16(long v) { return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)); }
inline int cmToTenths(double cm) { return static_cast<int>(std::lround(cm * 100.0)); }

// Inserted with the kind's defaults under the mother; -1 when refused.
inline int insertAt(tdruckformat2& layout, int position, std::uint8_t kind, int mother)
{
    if (!InsertFormatElement(layout, position, kind))
        return -1;
    layout.element(position)->Mutter = s16(mother);
    return position;
}

inline void setSize(tvformatelement2& e, int width, int height)
{
    e.XSizeMin = e.XSizeMax = s16(width);
    e.YSizeMin = e.YSizeMax = s16(height);
}

} // namespace korva::layout_wizard
