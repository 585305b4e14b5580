// Folder listings come from the FTP server; every name they give must be one safe component.
#include "platform/ftps_transfer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const auto& names : {platform::ParseMlsdFolders(input), platform::ParseListFolders(input)})
        for (const std::string& name : names)
            if (!platform::IsSafePathComponent(name) || name.size() > size * 2)
                __builtin_trap();
    return 0;
}
