// The stored placement list reader on any input: a damaged file must be refused with a
// message, never crash or loop; what it takes must be written and read back the same.
#include "automatic/placement_lists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    std::vector<TAblauf_Speicher> lists;
    std::string error;
    if (!ParsePlacementLists(std::string_view(reinterpret_cast<const char*>(data), size), lists, error))
        return 0;
    std::vector<TAblauf_Speicher> again;
    if (!ParsePlacementLists(FormatPlacementLists(lists), again, error) || again.size() != lists.size())
        std::abort();
    return 0;
}
