// The WinLD export files and the teaching-obligation reports: one input is fed to every reader
// in the order the windows use them, on one record, so that lookups across the readers and the
// passes that rename classes, teachers and subjects are exercised together.
#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/upz_import.h"
#include "exchange_admin/winld_data.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = DecodeLines(bytes, TextEncoding::Windows1252);
    static auto d = std::make_unique<TWinLdDaten>();
    ReadWinLdPlanLines(*d, lines);
    ReadWinLdTeacherLines(*d, lines, true);
    ReadWinLdSubjectLines(*d, lines, true);
    ReadWinLdClassLines(*d, lines, true);
    CompleteWinLdNameMap(*d);
    (void)WinLdPlanFileStatus(*d, "stdplan.txt", true);
    (void)ParseLunte3(lines, &lines);
    (void)ParseAsvUpzExport(DecodeLines(bytes, TextEncoding::Utf8));
    return 0;
}
