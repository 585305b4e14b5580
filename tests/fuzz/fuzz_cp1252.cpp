// UTF-8 from the exchange formats and the clipboard goes through this decoder.
#include "platform/cp1252.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = platform::cp1252::fromUtf8(input);
    if (text.size() > size)
        __builtin_trap();
    if (platform::cp1252::fromUtf8(platform::cp1252::toUtf8(text)) != text)
        __builtin_trap();
    return 0;
}
