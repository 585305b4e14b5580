#pragma once
// What the platform's network clients (mail, FTP) share on top of libcurl: one global start, the
// handle's owner, the check of a server name before it goes into a URL, the settings that make
// a connection encrypted, checked and bounded in time, and what the handshake saw of the server's
// certificate, so that a refusal can say in German why and show the fingerprint to compare.

#include <curl/curl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::curl_tls {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl's global start, done once for the whole program whichever client comes first.
void GlobalInit();

// A host name or an address of IPv4; nothing that could change what the URL means.
bool IsPlainHostName(std::string_view host);

// The server's certificate as the TLS check met it; it only watches, the check itself is
// unchanged.
struct PeerCheck {
    std::string fingerprint; // SHA-256 of the server's own certificate, "AB:CD:..."
    long verifyError = 0;    // the first reason the chain was refused (X509_V_ERR_...), 0 none
};

// The TCP connect bounded on its own: libcurl's connect timeout also covers the TLS handshake
// and the login, which a server may delay by seconds (a refused password among them).
struct TcpConnect {
    long timeoutMs = 2000;
    bool timedOut = false; // the last connect found no answer in time
    std::vector<curl_socket_t> connected; // the sockets connected here, for libcurl to take as they are
};

struct Endpoint {
    const std::string& url;
    const char* protocols; // CURLOPT_PROTOCOLS_STR: the schemes the URL may use
    const std::filesystem::path& extraCaFile; // empty: the system's certificates alone
    long connectTimeoutMs;   // the TCP connect
    long handshakeTimeoutMs; // the TLS handshake and the login after it
    long timeoutMs;
    PeerCheck* peer = nullptr; // filled during the handshake when given
    // Given, the TCP connect is made here within connectTimeoutMs; without it (a socket that
    // libcurl listens on, as for active FTP) connect, handshake and login share one allowance.
    TcpConnect* tcp = nullptr;
};

// Sets the URL and the error buffer, and requires TLS with the peer's certificate and name checked
// (no fallback to plain text); the protocol's own TLS options are the caller's.
void SetCheckedTls(CURL* c, const Endpoint& endpoint, char* errors);

// Whether the failure lay in the trust of the server's certificate (the user can mend it with a
// certificate file).
bool IsCertificateRefusal(CURLcode code);

// The German reason a certificate was refused, with its fingerprint and what the user can do.
// `whose` names the server in the genitive ("des Mailservers \"mail.schule.de\"").
std::string CertificateRefusalText(const std::string& whose, const PeerCheck& peer,
                                   const std::filesystem::path& extraCaFile);

} // namespace platform::curl_tls
