#pragma once
// What the platform's network clients (mail, FTP) share on top of libcurl: one global start, the
// handle's owner, the check of a server name before it goes into a URL, and the settings that make
// a connection encrypted, checked and bounded in time.

#include <curl/curl.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::curl_tls {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl's global start, done once for the whole program whichever client comes first.
void GlobalInit();

// A host name or an address of IPv4; nothing that could change what the URL means.
bool IsPlainHostName(std::string_view host);

struct Endpoint {
    const std::string& url;
    const char* protocols; // CURLOPT_PROTOCOLS_STR: the schemes the URL may use
    const std::filesystem::path& extraCaFile; // empty: the system's certificates
    long connectTimeoutMs;
    long timeoutMs;
};

// Sets the URL and the error buffer, and requires TLS with the peer's certificate and name checked
// (no fallback to plain text); the protocol's own TLS options are the caller's.
void SetCheckedTls(CURL* c, const Endpoint& endpoint, char* errors);

} // namespace platform::curl_tls
