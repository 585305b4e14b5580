/*
 * Uploads files and lists folders over FTP through libcurl, with TLS required on the control and
 * the data connection. Each transfer checks host, folder and any file name, builds the URL,
 * prepares the shared handle, runs and, on failure, turns code, server reply and observed steps
 * into a German text. FtpsConnection keeps one handle, so successive calls can reuse a connection,
 * but each prepare resets its options and step record; results must therefore be read before the
 * next one starts. Texts are Windows-1252 inside and UTF-8 on the server.
 */
#include "platform/ftps_transfer.h"

#include "platform/cp1252.h"
#include "platform/curl_tls.h"
#include "platform/text_lines.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>

namespace platform {

namespace {

using curl_tls::CurlDeleter;
using curl_tls::IsPlainHostName;

// Splits at slashes and drops empty parts: "/a//b/" gives "a" and "b", so whether a path is
// absolute has to be asked separately. The parts point into the caller's text and must not outlive
// it.
std::vector<std::string_view> Components(std::string_view folder)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t slash = folder.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? folder.size() : slash;
        if (end > start)
            parts.push_back(folder.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Server names arrive as UTF-8 as a rule; the program keeps Windows-1252 texts.
std::string FromServer(std::string_view name)
{
    return cp1252::fromUtf8(std::string(name));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libcurl may deliver the listing in several pieces, not NUL-terminated. Returning fewer bytes
// than it handed over would abort the transfer.
std::size_t CollectText(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::size_t ReadFile(char* buffer, std::size_t size, std::size_t count, void* file)
{
    return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// Called by libcurl during a transfer. A nonzero return aborts it with CURLE_ABORTED_BY_CALLBACK,
// which Failed turns into a cancelled result. Without a callback the transfer just runs on.
int Progress(void* data, curl_off_t downTotal, curl_off_t down, curl_off_t upTotal, curl_off_t up)
{
    const auto* progress = static_cast<const FtpProgress*>(data);
    if (!progress || !*progress)
        return 0;
    const bool upload = upTotal > 0 || up > 0;
    const bool go = (*progress)(static_cast<std::uint64_t>(upload ? up : down),
                                static_cast<std::uint64_t>(upload ? upTotal : downTotal));
    return go ? 0 : 1;
}

// How far a transfer got, read from the commands libcurl sends and the replies it gets: the
// failure text names the step, and a file the server began to write is known.
struct FtpSteps {
    bool loggedIn = false;
    bool dataRequested = false; // PASV, EPSV, PORT or EPRT sent
    // STOR was sent, so the server may hold a cut-short file that Upload has to delete after a
    // failure.
    bool storeSent = false;
    void clear() { *this = {}; }
};

// libcurl's debug callback: it receives sent commands and received replies as they pass, keeps
// only the flags and prints nothing.
int WatchSteps(CURL*, curl_infotype type, char* data, std::size_t size, void* target)
{
    auto* steps = static_cast<FtpSteps*>(target);
    const std::string_view line(data, size);
    // Only the command word is looked at: the line of PASS holds the password.
    if (type == CURLINFO_HEADER_OUT) {
        const std::string word = Lower(line.substr(0, line.find_first_of(" \r\n")));
        if (word == "pasv" || word == "epsv" || word == "port" || word == "eprt")
            steps->dataRequested = true;
        else if (word == "stor")
            steps->storeSent = true;
    } else if (type == CURLINFO_HEADER_IN && line.substr(0, 4) == "230 ") {
        // The blank after 230 marks the last line of a reply; "230-" only introduces a longer one.
        steps->loggedIn = true;
    }
    return 0;
}

// What the planner can check when the data connection fails, by the mode in use. A server
// that refuses the data connection's TLS often shows only as a data connection that failed.
std::string DataConnectionHint(const FtpsAccount& account)
{
    // Some literals are split after an escape because a hex escape swallows each hex digit that
    // follows it: the f of "fen" would otherwise become part of the character's number.
    return std::string("Pr\xFC" "fen Sie, ob der Server TLS auch auf der Datenverbindung zul\xE4sst (manche verlangen "
                       "dort die TLS-Sitzung der Anmeldung) und ob eine Firewall ") +
           (account.passive ? "die Verbindung zum Server sperrt, oder schalten Sie \"Passives FTP\" aus."
                            : "die Verbindung vom Server zu diesem Rechner sperrt, oder schalten Sie \"Passives FTP\" ein.");
}

std::string ModeText(const FtpsAccount& account) { return account.passive ? "passives FTP" : "aktives FTP"; }

// The order of the tests matters. A certificate refusal and a refused login are named first,
// whatever step was reached. Once a data connection was requested, codes such as
// CURLE_COULDNT_CONNECT refer to that connection; before it they mean the control connection and
// fall to the last switch.
std::string FtpExplain(CURLcode code, const FtpsAccount& account, long reply, const curl_tls::PeerCheck& peer,
                       const curl_tls::TcpConnect* tcp, const FtpSteps& steps)
{
    const std::string server = "\"" + account.host + "\"";
    // Said wholly in German: the user decides on it by the fingerprint.
    if (curl_tls::IsCertificateRefusal(code))
        return curl_tls::CertificateRefusalText("des FTP-Servers " + server, peer, account.extraCaFile);
    // The server's reply says more than libcurl's code for a refused login or folder.
    if (reply == 530 || code == CURLE_LOGIN_DENIED)
        return "Der FTP-Server " + server + " hat die Anmeldung abgelehnt: Benutzername oder Passwort ist falsch.";
    // After the login the data connection is its own step, with its own TLS handshake.
    if (steps.dataRequested && code != CURLE_ABORTED_BY_CALLBACK) {
        // A positive reply (a 1xx or 2xx the server gave last) tells nothing about the failure.
        const std::string reason =
            " (" + ModeText(account) + (reply >= 400 ? ", Antwort des Servers " + std::to_string(reply) : "") + ").\r\n";
        if (reply == 522 || code == CURLE_SSL_CONNECT_ERROR)
            return "Die Datenverbindung zum FTP-Server " + server + " kam nicht zustande: ihre Verschl\xFCsselung "
                   "(TLS) scheiterte" + reason + DataConnectionHint(account);
        switch (code) {
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
        case CURLE_COULDNT_CONNECT:
            return "Die Datenverbindung zum FTP-Server " + server + " kam nicht zustande" + reason +
                   DataConnectionHint(account);
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return "Die Datenverbindung zum FTP-Server " + server + " brach w\xE4hrend der \xDC" "bertragung ab" +
                   reason + DataConnectionHint(account);
        default: break;
        }
    }
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return "Der FTP-Server " + server + " wurde nicht gefunden.";
    case CURLE_COULDNT_CONNECT:
        // tcp is null in active mode, so the timeout text appears only for passive connections.
        // Adding 999 rounds up to whole seconds: 1500 ms gives 2, 20000 ms gives 20.
        if (tcp && tcp->timedOut)
            return "Der FTP-Server " + server + " antwortet nicht: keine Verbindung innerhalb von " +
                   std::to_string((account.connectTimeoutMs + 999) / 1000) + " Sekunden (Port " +
                   std::to_string(account.port) + ").";
        return "Keine Verbindung zum FTP-Server " + server + " (Port " + std::to_string(account.port) + ").";
    case CURLE_OPERATION_TIMEDOUT:
        return "Der FTP-Server " + server + " antwortet nicht (Zeit\xFC" "berschreitung).";
    case CURLE_USE_SSL_FAILED:
        return "Der FTP-Server " + server + " bietet keine verschl\xFCsselte Verbindung (TLS) an; "
               "unverschl\xFCsselt wird nicht \xFC" "bertragen.";
    case CURLE_SSL_CACERT_BADFILE:
        return "Die Zertifikatsdatei " + account.extraCaFile.string() + " kann nicht gelesen werden.";
    case CURLE_SSL_CONNECT_ERROR:
        return "Die verschl\xFCsselte Verbindung zum FTP-Server " + server + " kam nicht zustande.";
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return "Der Ordner auf dem FTP-Server " + server + " existiert nicht oder ist nicht zug\xE4nglich.";
    case CURLE_UPLOAD_FAILED:
        if (reply == 552 || reply == 452)
            return "Der FTP-Server " + server + " hat die Datei nicht angenommen: kein Platz mehr auf dem Server.";
        return "Der FTP-Server " + server + " hat die Datei nicht angenommen.";
    case CURLE_READ_ERROR: return "Die Datei konnte nicht gelesen werden.";
    case CURLE_ABORTED_BY_CALLBACK: return "Die \xDC" "bertragung wurde abgebrochen.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return "Die Verbindung zum FTP-Server " + server + " brach ab.";
    case CURLE_WEIRD_SERVER_REPLY:
        return "Der FTP-Server " + server + " hat unverst\xE4ndlich geantwortet.";
    default: break;
    }
    // The numbers let a technician look the case up; libcurl's own English words stay out.
    const char* step = steps.storeSent       ? " beim Schreiben der Datei"
                       : steps.dataRequested ? " beim \xD6" "ffnen der Datenverbindung"
                       : steps.loggedIn      ? " nach der Anmeldung"
                                             : " beim Verbinden und Anmelden";
    std::string text = "Die FTP-\xDC" "bertragung schlug" + std::string(step) + " fehl (Fehler " +
                       std::to_string(static_cast<int>(code));
    if (reply > 0)
        text += ", Antwort des Servers " + std::to_string(reply);
    return text + ").";
}

// Also serves for refusals before any connection is made, where neither flag applies and there is
// no fingerprint; Failed fills those in afterwards.
FtpResult FtpRefused(std::string text) { return {false, std::move(text), false, false, {}}; }

// Takes the reply code from the handle and therefore has to run before the handle is prepared
// again. A null handle counts as no reply.
FtpResult Failed(CURLcode code, const FtpsAccount& account, CURL* c, const curl_tls::PeerCheck& peer,
                 const curl_tls::TcpConnect* tcp, const FtpSteps& steps)
{
    long reply = 0;
    if (c)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    FtpResult r = FtpRefused(FtpExplain(code, account, reply, peer, tcp, steps));
    r.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    if (curl_tls::IsCertificateRefusal(code))
        r.peerFingerprint = peer.fingerprint;
    // The connection flag marks failures in reaching, securing or logging in to the server, as
    // opposed to a single folder or file: a refused upload with reply 552 leaves it false, reply
    // 530 sets it whatever the code.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY: r.connection = true; break;
    default: r.connection = reply == 530; break;
    }
    return r;
}

} // namespace

// These names end up in URLs and in a raw DELE command. Control characters could end a command
// line, and a slash or ".." would lead to another folder. Bytes from 0x80 up pass, and the length
// limit counts Windows-1252 bytes, before conversion to UTF-8.
bool IsSafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (const char c : name) {
        // With a signed char, an umlaut would be negative and fail the comparison with 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

// An empty folder and a leading slash are both valid: the first leaves the path at the login
// folder, the second makes it absolute. ".." is refused as a component, so "a/../b" fails.
bool IsSafeRemoteFolder(std::string_view folder)
{
    if (folder.find('\\') != std::string_view::npos)
        return false;
    // Empty components ("a//b") are harmless, but anything else must be a safe name.
    for (const std::string_view part : Components(folder))
        if (!IsSafePathComponent(part))
            return false;
    return true;
}

// Works on one component, so a slash inside it would be encoded too. The two halves of a byte
// index the hex table: 0xC3 gives 12 and 3, thus "%C3", and an a-umlaut in UTF-8 becomes "%C3%A4".
std::string PercentEncode(std::string_view component)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : component) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// Returns an empty string for input it refuses. Folder "/web/x" with file "a b.htm" ends in
// "/%2Fweb/x/a%20b.htm"; without a file the trailing slash makes libcurl treat the URL as a
// folder.
std::string FtpUrl(const FtpsAccount& account, std::string_view folder, std::string_view file)
{
    if (!IsPlainHostName(account.host) || account.port < 1 || account.port > 65535 || !IsSafeRemoteFolder(folder))
        return {};
    if (!file.empty() && !IsSafePathComponent(file))
        return {};
    // Names on the server are UTF-8; "%2F" as the first step makes the path absolute.
    std::string url = "ftp://" + account.host + ":" + std::to_string(account.port) + "/";
    if (!folder.empty() && folder.front() == '/')
        url += "%2F";
    for (const std::string_view part : Components(folder))
        url += PercentEncode(cp1252::toUtf8(std::string(part))) + "/";
    if (!file.empty())
        url += PercentEncode(cp1252::toUtf8(std::string(file)));
    return url;
}

// Keeps only entries whose type is exactly dir. "Type=dir;Size=0; Neue Seite" gives "Neue Seite";
// the cdir and pdir entries, the folder itself and its parent, do not match.
std::vector<std::string> ParseMlsdFolders(std::string_view text)
{
    std::vector<std::string> folders;
    for (const std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        // "fact=value;fact=value; name": the facts end at the first blank.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            continue;
        const std::string facts = Lower(line.substr(0, blank));
        const std::string name = FromServer(line.substr(blank + 1));
        // The leading semicolon in the second search stops a longer fact name ending in "type"
        // from matching.
        if ((facts.find("type=dir;") == 0 || facts.find(";type=dir;") != std::string::npos)
            && IsSafePathComponent(name))
            folders.push_back(name);
    }
    return folders;
}

// Expects Unix-style lines and keeps those starting with 'd', so symbolic links are left out.
// "drwxr-xr-x 2 web web 4096 Jan 5 12:00 Neue Seite" has eight fields before the name, and the
// rest of the line, blanks included, is the name.
std::vector<std::string> ParseListFolders(std::string_view text)
{
    std::vector<std::string> folders;
    for (const std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        if (line.empty() || line.front() != 'd')
            continue;
        // Permissions, links, owner, group, size and three date fields come before the name.
        std::size_t pos = 0;
        int fields = 0;
        while (fields < 8 && pos < line.size()) {
            while (pos < line.size() && line[pos] != ' ')
                ++pos;
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            ++fields;
        }
        if (fields < 8 || pos >= line.size())
            continue;
        const std::string name = FromServer(line.substr(pos));
        if (IsSafePathComponent(name))
            folders.push_back(name);
    }
    return folders;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" as well as an empty folder give an empty string.
// Doubled and trailing slashes vanish on the way.
std::string ParentFolder(std::string_view folder)
{
    const std::vector<std::string_view> parts = Components(folder);
    const bool absolute = !folder.empty() && folder.front() == '/';
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

// An empty folder gives the bare name, "/" and "x" give "/x", "a" and "x" give "a/x". The name is
// not checked here; FtpUrl does that when the result is used as a folder.
std::string ChildFolder(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    return out + std::string(name);
}

struct FtpsConnection::Impl {
    std::unique_ptr<CURL, CurlDeleter> curl;
    // Lives with the handle: a kept connection's TLS state may still point here.
    curl_tls::PeerCheck peer;
    curl_tls::TcpConnect tcp;
    FtpSteps steps;

    // Creates the handle on first use and sets the options common to uploads, deletions and
    // listings; the caller adds its own afterwards, because the reset here would wipe them. The
    // handle stays owned by this object. The errors buffer and progress must live until the
    // transfer has ended.
    CURL* prepare(const FtpsAccount& account, const std::string& url, char* errors, const FtpProgress* progress)
    {
        curl_tls::GlobalInit();
        if (!curl)
            curl.reset(curl_easy_init());
        CURL* c = curl.get();
        if (!c)
            return nullptr;
        // The handle keeps its connection between calls; only the options start afresh.
        curl_easy_reset(c);
        // Explicit TLS for the control and the data connection, or nothing at all.
        // In active mode libcurl opens a socket to listen on through the same hook; it keeps its own.
        curl_tls::SetCheckedTls(c,
                                {url, "ftp", account.extraCaFile, account.connectTimeoutMs, account.handshakeTimeoutMs,
                                 account.timeoutMs, &peer, account.passive ? &tcp : nullptr},
                                errors);
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.c_str());
        // The "-" selects active mode and lets libcurl pick the address the server connects back
        // to.
        if (!account.passive)
            curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        // A storeSent left from an earlier transfer would make Upload delete a file after a
        // failure that never touched it.
        steps.clear();
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchSteps);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &steps);
        // The debug callback is called only with verbose on; with the callback set, nothing goes
        // to stderr.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<FtpProgress*>(progress));
        return c;
    }
};

FtpsConnection::FtpsConnection() : m_impl(std::make_unique<Impl>()) {}
FtpsConnection::~FtpsConnection() = default;

void FtpsConnection::Close() { m_impl->curl.reset(); }


FtpResult FtpsConnection::Upload(const FtpsAccount& account, std::string_view folder, std::string_view name,
                                 const std::filesystem::path& local, const FtpProgress& progress)
{
    if (!IsPlainHostName(account.host))
        return FtpRefused("Der Name des FTP-Servers \"" + account.host + "\" ist ung\xFCltig.");
    if (!IsSafeRemoteFolder(folder))
        return FtpRefused("Der Ordner \"" + std::string(folder) + "\" auf dem FTP-Server ist ung\xFCltig.");
    if (!IsSafePathComponent(name))
        return FtpRefused("Der Dateiname \"" + std::string(name) + "\" ist ung\xFCltig.");
    const std::string url = FtpUrl(account, folder, name);
    // Host, folder and name have passed their checks above, so an empty URL can only come from the
    // port.
    if (url.empty())
        return FtpRefused("Der Port " + std::to_string(account.port) + " des FTP-Servers ist ung\xFCltig.");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(local.c_str(), "rb"));
    if (!file)
        return FtpRefused("Die Datei " + local.string() + " kann nicht gelesen werden.");
    std::error_code ec;
    const auto size = std::filesystem::file_size(local, ec);
    char errors[CURL_ERROR_SIZE] = {};
    CURL* c = m_impl->prepare(account, url, errors, &progress);
    if (!c)
        return FtpRefused("Die FTP-\xDC" "bertragung konnte nicht beginnen (kein Speicher).");
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadFile);
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    if (!ec)
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // Built before the removal below, which prepares the same handle again and so clears the
        // reply and steps this text needs.
        FtpResult failed = Failed(code, account, c, m_impl->peer, account.passive ? &m_impl->tcp : nullptr, m_impl->steps);
        // Once the server began to write the file, what it holds is cut short (often empty): a
        // page that half arrived must not stay published.
        if (m_impl->steps.storeSent)
            failed.error += removePartialFile(account, folder, name)
                                ? "\r\nDie unvollst\xE4ndige Datei " + std::string(name) + " wurde auf dem Server gel\xF6scht."
                                : "\r\nDie unvollst\xE4ndige Datei " + std::string(name) +
                                      " auf dem Server konnte nicht gel\xF6scht werden.";
        return failed;
    }
    return {true, {}, false, false, {}};
}

// The folder URL makes libcurl change into the folder, so DELE needs only the bare name. No
// progress callback is passed, so a user who cancelled the upload does not abort the clean-up as
// well.
bool FtpsConnection::removePartialFile(const FtpsAccount& account, std::string_view folder, std::string_view name)
{
    // The name was checked as one path component (no CR, LF or NUL): it cannot add a command.
    const std::string url = FtpUrl(account, folder);
    if (url.empty() || !IsSafePathComponent(name))
        return false;
    char errors[CURL_ERROR_SIZE] = {};
    CURL* c = m_impl->prepare(account, url, errors, nullptr);
    if (!c)
        return false;
    // Sent as raw UTF-8, not percent-encoded, since this is a command and not part of a URL.
    const std::string command = "DELE " + cp1252::toUtf8(std::string(name));
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> commands(curl_slist_append(nullptr, command.c_str()),
                                                                         curl_slist_free_all);
    if (!commands)
        return false;
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, commands.get());
    const bool deleted = curl_easy_perform(c) == CURLE_OK;
    // libcurl keeps the pointer to the list without copying it, and the list is freed on return.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
    return deleted;
}

FtpResult FtpsConnection::ListFolders(const FtpsAccount& account, std::string_view folder,
                                      std::vector<std::string>& folders, const FtpProgress& progress)
{
    // Cleared first, so a failed call leaves no older names; success with an empty list means that
    // no usable subfolder was found.
    folders.clear();
    if (!IsPlainHostName(account.host))
        return FtpRefused("Der Name des FTP-Servers \"" + account.host + "\" ist ung\xFCltig.");
    if (!IsSafeRemoteFolder(folder))
        return FtpRefused("Der Ordner \"" + std::string(folder) + "\" auf dem FTP-Server ist ung\xFCltig.");
    const std::string url = FtpUrl(account, folder);
    if (url.empty())
        return FtpRefused("Der Port " + std::to_string(account.port) + " des FTP-Servers ist ung\xFCltig.");
    // MLSD names the type of each entry and the whole name; LIST only for servers without it.
    for (const bool mlsd : {true, false}) {
        std::string text;
        char errors[CURL_ERROR_SIZE] = {};
        CURL* c = m_impl->prepare(account, url, errors, &progress);
        if (!c)
            return FtpRefused("Die FTP-Verbindung konnte nicht beginnen (kein Speicher).");
        // Replaces the LIST that libcurl sends for a folder URL; the reset in prepare brings LIST
        // back for the second round.
        if (mlsd)
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CollectText);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &text);
        const CURLcode code = curl_easy_perform(c);
        if (code == CURLE_OK) {
            folders = mlsd ? ParseMlsdFolders(text) : ParseListFolders(text);
            return {true, {}, false, false, {}};
        }
        long response = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
        // Only "command not known" (500, 502) is worth the second try.
        if (!mlsd || (response != 500 && response != 502))
            return Failed(code, account, c, m_impl->peer, account.passive ? &m_impl->tcp : nullptr, m_impl->steps);
    }
    return FtpRefused("Die FTP-\xDC" "bertragung schlug fehl.");
}

} // namespace platform
