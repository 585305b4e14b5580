#pragma once
// Files to an FTP server through libcurl, always over explicit TLS (AUTH TLS on the control
// connection, protected data connections, TLS 1.2 or later), the server's certificate checked
// against the system's certificates. A server that offers no TLS is refused: the password and
// the published plans never cross the network readable. Folder and file names are single path
// components, checked and percent-encoded before they become part of a URL.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FtpsAccount {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    bool passive = true;
    // Certificates to trust besides the system's (a PEM file: a school's own authority or the
    // server's own certificate); empty for the system's alone.
    std::filesystem::path extraCaFile;
    // The TCP connect; the TLS handshake and the login after it have their own allowance.
    long connectTimeoutMs = 10000;
    long handshakeTimeoutMs = 15000;
    long timeoutMs = 120000;
};

struct FtpResult {
    bool ok = false;
    std::string error; // German, the cause in German words
    bool cancelled = false;
    // The failure lay in reaching the server or logging in, not in the transfer itself.
    bool connection = false;
    // SHA-256 of the certificate that was refused, for the user to compare; empty otherwise.
    std::string peerFingerprint;
    explicit operator bool() const { return ok; }
};

// Called while data moves; returning false cancels the transfer.
using FtpProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// One name inside a folder: not empty, not "." or "..", no "/" or "\", no control characters
// (CR, LF, NUL among them).
bool IsSafePathComponent(std::string_view name);
// A folder on the server: components separated by "/", each a safe component; a leading "/"
// makes it absolute, an empty text is the login folder.
bool IsSafeRemoteFolder(std::string_view folder);
// Every byte outside the unreserved characters of URLs as %XX.
std::string PercentEncode(std::string_view component);
// The URL of a folder (ending in "/") or of a file in it; empty when a part is not safe.
std::string FtpUrl(const FtpsAccount& account, std::string_view folder, std::string_view file = {});

// The folder names of a listing, unsafe names left out: from the answer to MLSD (entries of
// type "dir") and from a LIST answer in the usual Unix form (lines starting with "d", the name
// after the eight leading fields, so names with blanks stay whole).
std::vector<std::string> ParseMlsdFolders(std::string_view text);
std::vector<std::string> ParseListFolders(std::string_view text);

// The parent of a folder text ("/a/b" gives "/a", "a" gives "", "/" stays "/").
std::string ParentFolder(std::string_view folder);
// The folder text with one more component.
std::string ChildFolder(std::string_view folder, std::string_view name);

// A connection to one server that stays open between calls with the same account, so that
// several files go over one login. Not for use from two threads at once.
class FtpsConnection {
public:
    FtpsConnection();
    ~FtpsConnection();
    FtpsConnection(const FtpsConnection&) = delete;
    FtpsConnection& operator=(const FtpsConnection&) = delete;

    // Stores the local file as `name` in `folder` on the server, replacing a file of that name.
    // A transfer that fails after the server began to write the file deletes what arrived.
    FtpResult Upload(const FtpsAccount& account, std::string_view folder, std::string_view name,
                     const std::filesystem::path& local, const FtpProgress& progress = {});
    // The subfolders of `folder`, read with MLSD, or with LIST when the server does not know
    // MLSD. Fails when the folder does not exist.
    FtpResult ListFolders(const FtpsAccount& account, std::string_view folder, std::vector<std::string>& folders,
                          const FtpProgress& progress = {});
    // Closes the connection; the next call opens a new one.
    void Close();

private:
    // After an upload that failed once the server began to write: deletes what it wrote.
    bool removePartialFile(const FtpsAccount& account, std::string_view folder, std::string_view name);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
