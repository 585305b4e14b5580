// Print layouts in the ini form come from shared folders and mail; no content may crash the
// loader, and what it loads must save and load again to the same layout.
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

bool sameLayout(const korva::tdruckformat2& a, const korva::tdruckformat2& b)
{
    if (a.Count != b.Count)
        return false;
    for (int i = 0; i <= a.Count; ++i)
        if (!(*a.element(i) == *b.element(i)))
            return false;
    return true;
}

std::string scratchPath(const char* name)
{
    return "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A failed save shows a warning: every box is closed.
    static testing_support::AnsweringDialogs dialogs;
    static const bool installed = (platform::setDialogService(&dialogs), true);
    (void)installed;
    static auto plan = [] {
        auto p = std::make_unique<korva::tdaten2>();
        for (const char* name : {"5a", "5b", "6a"})
            korva::AddClass(*p, name);
        for (const char* name : {"Mai", "Ott"})
            korva::AddTeacher(*p, name);
        return p;
    }();
    const std::string path = scratchPath("in.ft");
    const std::string out = scratchPath("out.ft");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    korva::tdruckformat2 layout;
    if (korva::LoadPrintLayout(*plan, layout, path)) {
        if (layout.element(0) == nullptr)
            __builtin_trap();
        for (int i = 1; i <= layout.Count; ++i) {
            const korva::tvformatelement2* e = layout.element(i);
            if (e == nullptr || e->Mutter < 0 || e->Mutter >= i)
                __builtin_trap();
            const std::string words = korva::TranslateFieldCodes(e->Inhalt, true);
            (void)korva::TranslateFieldCodes(words, false);
            (void)korva::GetAllowedFieldLetters(layout, i, (size & 1) != 0);
            (void)korva::GetLoopContextCode(layout, i);
        }
        // Keys a kind does not write and filters beyond the plan settle after one save; from
        // then on saving and loading must not change the layout.
        korva::tdruckformat2 first;
        korva::tdruckformat2 second;
        if (korva::SavePrintLayout(*plan, layout, out) && korva::LoadPrintLayout(*plan, first, out)
            && korva::SavePrintLayout(*plan, first, out)) {
            if (!korva::LoadPrintLayout(*plan, second, out) || !sameLayout(first, second))
                __builtin_trap();
        }
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    return 0;
}
