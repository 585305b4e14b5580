#include "platform/curl_tls.h"

#include <cctype>
#include <mutex>

namespace platform::curl_tls {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsPlainHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    return true;
}

void SetCheckedTls(CURL* c, const Endpoint& endpoint, char* errors)
{
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_URL, endpoint.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, endpoint.protocols);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Without encryption passwords and plans would cross the network readable.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!endpoint.extraCaFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, endpoint.extraCaFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, endpoint.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, endpoint.timeoutMs);
}

} // namespace platform::curl_tls
