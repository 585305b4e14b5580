#pragma once
// Fetching one web page (http or https) for the program's own manual window: the body as the
// server sent it, bounded in size and time, TLS peers checked, redirects only to web addresses.

#include <cstddef>
#include <string>

namespace platform {

struct WebPage {
    bool ok = false;
    std::string body;        // the bytes of the page
    std::string contentType; // the server's Content-Type, empty when it sent none
    std::string finalUrl;    // the address after redirects
    std::string error;       // German, on failure
};

struct WebPageLimits {
    std::size_t maxBytes = 8u * 1024u * 1024u;
    long connectTimeoutMs = 10000;
    long timeoutMs = 30000;
};

// Blocks until the page is read or the fetch failed; run it off the user-interface thread.
// An address that is no http or https address is refused without a connection.
WebPage FetchWebPage(const std::string& url, const WebPageLimits& limits = {});

} // namespace platform
