/*
 * Fetches one page over http or https with a blocking libcurl transfer. FetchWebPage turns down
 * other addresses at once, then lets `collect` append the incoming bytes straight to the result's
 * body until the size limit is reached. Afterwards it judges size, transfer and HTTP status in
 * that order; each of these failures empties the body and sets `error`.
 */
#include "platform/web_page.h"

#include "platform/curl_tls.h"

#include <cctype>
#include <memory>

namespace platform {

namespace {

struct Sink {
    std::string* body;
    std::size_t maxBytes;
    bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // A body of exactly maxBytes is still accepted. The check comes before the append, so the body
    // never grows past the limit.
    if (sink->body->size() + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

bool isWebAddress(const std::string& url)
{
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (url.size() <= p.size())
            return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != p[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

} // namespace

WebPage FetchWebPage(const std::string& url, const WebPageLimits& limits)
{
    WebPage page;
    if (!isWebAddress(url)) {
        page.error = "Die Adresse ist keine Web-Adresse: " + url;
        return page;
    }
    curl_tls::GlobalInit();
    std::unique_ptr<CURL, curl_tls::CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        page.error = "Die Verbindung kann nicht vorbereitet werden.";
        return page;
    }
    CURL* c = handle.get();
    char errors[CURL_ERROR_SIZE] = {};
    Sink sink{&page.body, limits.maxBytes};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    // Neither the address nor a redirect may lead to a file, a mail server or anything else.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(c);
    char* effective = nullptr;
    // Set before the failure checks, so a failed fetch can report the address it reached too. The
    // string belongs to the handle and is copied here.
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        page.finalUrl = effective;
    // Must come before the test of `result`: stopping in `collect` also makes curl report a write
    // error, which would hide the real cause.
    if (sink.tooLarge) {
        page.body.clear();
        page.error = "Die Seite ist zu gro\xDF.";
        return page;
    }
    if (result != CURLE_OK) {
        page.body.clear();
        // `errors` starts zeroed, so an empty first character means libcurl left no detail and its
        // general text for the code is used.
        page.error = errors[0] ? errors : curl_easy_strerror(result);
        return page;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        page.contentType = type;
    // This is the status of the last response after redirects; a 3xx that could not be followed
    // counts as a failure here too.
    if (status < 200 || status >= 300) {
        page.body.clear();
        page.error = "Der Server antwortet mit dem Status " + std::to_string(status) + ".";
        return page;
    }
    page.ok = true;
    return page;
}

} // namespace platform
