// Old binary print layouts come from shared folders and mail; no content may crash the reader
// or leave a tree whose mothers do not stand before their daughters.
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

void checkTree(const korva::tdruckformat2& layout)
{
    if (layout.Count < 0 || layout.Count > korva::kMaxFormatElements || layout.element(0) == nullptr)
        __builtin_trap();
    for (int i = 1; i <= layout.Count; ++i) {
        const korva::tvformatelement2* e = layout.element(i);
        if (e == nullptr || e->Mutter < 0 || e->Mutter >= i)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto plan = std::make_unique<korva::tdaten2>();
    korva::OldFormatRecords old;
    korva::DecodeOldPrintLayout(std::string_view(reinterpret_cast<const char*>(data), size), old);
    if (old.records.empty() || old.count + 1 != static_cast<int>(old.records.size()))
        __builtin_trap();
    korva::tdruckformat2 layout;
    korva::ConvertOldPrintLayout(old, "fuzz.ft", layout);
    checkTree(layout);
    // What the editor does with a loaded layout must keep the tree whole too.
    for (int i = 1; i <= layout.Count; ++i) {
        korva::ConstrainElementWidths(layout, i);
        korva::ConstrainElementHeights(layout, i);
        (void)korva::GetEffectiveMother(layout, i);
    }
    int right = 0;
    int bottom = 0;
    korva::LayoutDiagramSubtree(layout, 0, right, bottom);
    if (layout.Count >= 2) {
        int position = 1;
        korva::MoveFormatElement(layout, layout.Count, position);
        checkTree(layout);
        korva::DeleteElementSubtree(layout, 1);
        checkTree(layout);
    }
    return 0;
}
