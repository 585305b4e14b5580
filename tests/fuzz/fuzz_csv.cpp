// Quoted comma-separated lines are read from exchange files.
#include "plandata/csv_line.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Splits the input as one line and joins the fields back; count starts at -1, so a splitter that
// never sets it traps too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korva::CsvFieldList fields;
    int count = -1;
    korva::SplitQuotedCsvLine(std::string_view(reinterpret_cast<const char*>(data), size), fields, count);
    if (count < 0 || count > korva::kMaxCsvFields)
        __builtin_trap();
    (void)korva::JoinQuotedCsvLine(fields, count);
    return 0;
}
