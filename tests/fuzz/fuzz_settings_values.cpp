// Values read from settings files: integer lists, column widths, clock times, numbers.
#include "plandata/form_placement.h"
#include "plandata/basic_helpers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Hands one input, unchanged, to each settings-value reader in turn and discards the results, so a
// run shows only whether the readers return and stay within their arrays.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view ends after size bytes, with no closing zero.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<std::int16_t, 40> values{};
    (void)korva::ParseIntegerList(text, values, 7);
    (void)korva::ParseIntegerListDefaultTen(text, std::span(values).first(3));
    std::array<korva::ColumnDef, 12> columns{};
    korva::ParseColumnWidths(text, columns);
    (void)korva::ParseClockTime(text);
    (void)korva::TryParseInteger(text);
    (void)korva::ParseWeekLetters(text);
    (void)korva::GetSemicolonField(text, static_cast<int>(size % 7));
    return 0;
}
