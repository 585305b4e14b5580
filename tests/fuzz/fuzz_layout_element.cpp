// One element of a print layout in the ini form, read apart from the whole file with its
// saving and loading: no content may crash the element reader, and what it read must write and
// read back to the same element.
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    // The input is the body of the element's section, one key a line.
    std::vector<std::string> lines;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    // Without a file name nothing is ever written to disk.
    auto read = korva::tnewinifile::CreateEmpty({});
    read->ReplaceSection("DElem1", lines);
    korva::tvformatelement2 first;
    korva::ReadPrintLayoutElement(*read, *plan, first, 1);
    const std::string words = korva::TranslateFieldCodes(first.Inhalt, true);
    (void)korva::TranslateFieldCodes(words, false);

    // Keys the kind does not write and filter members beyond the plan settle after one write;
    // from then on writing and reading must not change the element.
    auto once = korva::tnewinifile::CreateEmpty({});
    korva::WritePrintLayoutElement(*once, *plan, first, 1);
    korva::tvformatelement2 second;
    korva::ReadPrintLayoutElement(*once, *plan, second, 1);
    auto twice = korva::tnewinifile::CreateEmpty({});
    korva::WritePrintLayoutElement(*twice, *plan, second, 1);
    korva::tvformatelement2 third;
    korva::ReadPrintLayoutElement(*twice, *plan, third, 1);
    if (!(second == third))
        __builtin_trap();
    return 0;
}
