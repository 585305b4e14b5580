#pragma once
// Whether a message for the user is German only: none of the English words that libraries put
// into their own error texts.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline bool IsGermanOnly(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* english : {"denied", "failed", "timed out", "timeout", "operation", "couldn't", "could not",
                                "error", "login", "the ", "connection", "access", "unknown", "response"})
        if (lower.find(english) != std::string::npos)
            return false;
    return true;
}

} // namespace testing_support
