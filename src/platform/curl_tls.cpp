/*
 * Prepares a libcurl handle for encrypted, checked transfers and supplies the callbacks that run
 * while it connects. The socket is opened and connected within its own time limit, libcurl is told
 * that it is already connected, and the OpenSSL context then gets a callback that records what the
 * certificate check finds. The results land in the caller's records, reached through raw pointers,
 * so these must outlive the handle's transfers. A refusal text is built from the recorded error
 * and fingerprint.
 */
#include "platform/curl_tls.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::curl_tls {

namespace {

// The slot of an SSL_CTX where the watching PeerCheck is kept during the handshake.
int PeerSlot()
{
    // The index is reserved once for the process, and the static makes a concurrent first call
    // harmless; each SSL_CTX holds its own pointer at that index.
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

std::string Sha256Fingerprint(X509* certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty result means no digest could be made, and the refusal text then leaves the
    // fingerprint out.
    if (!X509_digest(certificate, EVP_sha256(), digest, &length))
        return {};
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // The colon goes before each byte except the first, so 0A FF reads "0A:FF" with none at
        // the end.
        if (i)
            text += ':';
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// Called by OpenSSL for each certificate of the chain; it passes OpenSSL's verdict on unchanged.
int WatchVerification(int preverified, X509_STORE_CTX* store)
{
    // The way to the record runs from the store context to the SSL, to its SSL_CTX, to the slot.
    // If a link is missing, nothing is recorded and the verdict still passes through.
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    SSL_CTX* context = ssl ? SSL_get_SSL_CTX(ssl) : nullptr;
    auto* peer = context ? static_cast<PeerCheck*>(SSL_CTX_get_ex_data(context, PeerSlot())) : nullptr;
    if (peer) {
        // This is the server's own certificate whichever link of the chain is being checked, so
        // repeated calls write the same value. The pointer is borrowed and must not be freed.
        if (X509* leaf = X509_STORE_CTX_get0_cert(store))
            peer->fingerprint = Sha256Fingerprint(leaf);
        // Later errors must not replace the first one, which names the cause shown to the user.
        if (!preverified && peer->verifyError == 0)
            peer->verifyError = X509_STORE_CTX_get_error(store);
    }
    return preverified;
}

CURLcode InstallWatch(CURL*, void* sslContext, void* peer)
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set_ex_data(context, PeerSlot(), peer);
    // Keeps the mode libcurl chose (the peer is verified); only the callback is added.
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), WatchVerification);
    return CURLE_OK;
}

std::string VerifyReason(long error)
{
    switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "Der Server hat sich sein Zertifikat selbst ausgestellt; keine bekannte Zertifizierungsstelle "
               "best\xE4tigt es.";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return "Die Stelle, die das Zertifikat ausgestellt hat, ist auf diesem Rechner nicht als "
               "vertrauensw\xFCrdig bekannt.";
    case X509_V_ERR_CERT_HAS_EXPIRED: return "Das Zertifikat ist abgelaufen.";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "Das Zertifikat ist noch nicht g\xFCltig.";
    // The literal is split because a hex escape swallows every hex digit after it: the "c" that
    // follows would otherwise become part of \xFC.
    case X509_V_ERR_CERT_REVOKED: return "Das Zertifikat wurde zur\xFC" "ckgezogen.";
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CERT_REJECTED:
    case X509_V_ERR_CERT_UNTRUSTED: return "Das Zertifikat wird nicht anerkannt.";
    // libcurl compares the host name itself after the chain check, so a wrong name leaves the
    // recorded error at 0.
    case 0: return "Das Zertifikat ist f\xFCr einen anderen Servernamen ausgestellt.";
    default: return "Das Zertifikat konnte nicht gepr\xFC" "ft werden.";
    }
}

// A socket for libcurl, connected here within the TCP bound alone.
curl_socket_t OpenBounded(void* data, curlsocktype purpose, curl_sockaddr* address)
{
    auto* tcp = static_cast<TcpConnect*>(data);
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    // A failed socket, or one that is not an outgoing TCP stream, goes back unconnected and
    // unlisted, so TakeConnected leaves it to libcurl's usual handling.
    if (fd == CURL_SOCKET_BAD || purpose != CURLSOCKTYPE_IPCXN || address->socktype != SOCK_STREAM)
        return fd;
    // A blocking connect could wait far beyond the bound. Non-blocking, it returns with
    // EINPROGRESS and poll does the waiting; the old flags are put back after success.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(fd, &address->addr, address->addrlen);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        // At least 1 ms, because poll would return at once on 0 and wait without limit on a
        // negative value.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max(1L, tcp->timeoutMs)));
        if (ready == 0) {
            tcp->timedOut = true;
            ::close(fd);
            return CURL_SOCKET_BAD;
        }
        int error = 0;
        socklen_t length = sizeof error;
        // A writable socket only shows that the attempt has ended; SO_ERROR tells how. A refused
        // port leaves ECONNREFUSED there, giving -1 and a closed socket without timedOut being
        // set.
        result = ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    if (result != 0) {
        ::close(fd);
        return CURL_SOCKET_BAD;
    }
    ::fcntl(fd, F_SETFL, flags);
    // From here libcurl owns the descriptor; the list only lets TakeConnected recognise it.
    tcp->connected.push_back(fd);
    return fd;
}

int TakeConnected(void* data, curl_socket_t fd, curlsocktype)
{
    auto* tcp = static_cast<TcpConnect*>(data);
    const auto it = std::find(tcp->connected.begin(), tcp->connected.end(), fd);
    if (it == tcp->connected.end())
        return CURL_SOCKOPT_OK;
    // Descriptor numbers are reused after closing, so an entry left behind could pass off a later,
    // unconnected socket as connected.
    tcp->connected.erase(it);
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

} // namespace

void GlobalInit()
{
    // Clients starting on several threads wait here until the one initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsPlainHostName(std::string_view host)
{
    // 253 characters is the longest DNS name in text form. The loop below turns away ':', '/', '@'
    // and '#', which would shift the parts of a URL; IPv6 addresses fail with them.
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    return true;
}

// libcurl copies the strings but keeps the bare pointers to the error buffer, peer and tcp. The
// buffer needs CURL_ERROR_SIZE bytes and must stay valid as long as the handle uses it.
void SetCheckedTls(CURL* c, const Endpoint& endpoint, char* errors)
{
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_URL, endpoint.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, endpoint.protocols);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Without encryption passwords and plans would cross the network readable.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate carries the name of the host in the URL.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's folder of certificates stays trusted beside the file.
    if (!endpoint.extraCaFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, endpoint.extraCaFile.c_str());
    if (endpoint.peer) {
        *endpoint.peer = {};
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, InstallWatch);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, endpoint.peer);
    }
    // libcurl counts the handshake and the login to its connect phase; the TCP connect alone
    // keeps the short bound where this side makes it.
    if (endpoint.tcp) {
        // Clears what an earlier transfer left, so an old timeout or descriptor is not taken for
        // one of this connection.
        endpoint.tcp->timeoutMs = endpoint.connectTimeoutMs;
        endpoint.tcp->timedOut = false;
        endpoint.tcp->connected.clear();
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenBounded);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, endpoint.tcp);
        curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, TakeConnected);
        curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, endpoint.tcp);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, endpoint.connectTimeoutMs + endpoint.handshakeTimeoutMs);
    // The total is raised to the connect allowance if it is smaller: with 2000 + 10000 ms for
    // connecting and a timeoutMs of 8000, the transfer gets 12000.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(endpoint.timeoutMs, endpoint.connectTimeoutMs + endpoint.handshakeTimeoutMs));
}

bool IsCertificateRefusal(CURLcode code) { return code == CURLE_PEER_FAILED_VERIFICATION; }

std::string CertificateRefusalText(const std::string& whose, const PeerCheck& peer,
                                   const std::filesystem::path& extraCaFile)
{
    std::string text = "Das Zertifikat " + whose + " wird nicht als vertrauensw\xFC" "rdig anerkannt. " +
                       VerifyReason(peer.verifyError);
    if (!extraCaFile.empty())
        text += " Auch die Zertifikatsdatei " + extraCaFile.string() + " best\xE4tigt es nicht.";
    // Without a handshake that reached the certificate there is nothing to compare, so the block
    // is left out.
    if (!peer.fingerprint.empty())
        text += "\r\nFingerabdruck (SHA-256) des Zertifikats:\r\n" + peer.fingerprint;
    text += "\r\nStimmt der Fingerabdruck mit dem \xFC" "berein, den der Betreiber des Servers nennt, w\xE4hlen Sie "
            "unter \"Zertifikatsdatei\" das Zertifikat des Servers oder seiner Zertifizierungsstelle (PEM).";
    return text;
}

} // namespace platform::curl_tls
