#pragma once
// Sending one e-mail over SMTP through libcurl: always encrypted (STARTTLS on the submission
// port or TLS from the start), the server's certificate checked against the system's
// certificates and a file the user chose, the message built with curl's MIME parts. Texts come
// in Windows-1252; headers with other than ASCII go out encoded, the body as UTF-8.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class SmtpSecurity { StartTls, Tls };

struct SmtpAccount {
    std::string server;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    // With `login` off the server is used without authentication (a relay inside the school).
    bool login = true;
    std::string user;
    std::string password;
    // Certificates to trust besides the system's (a PEM file: the school's own authority or the
    // server's own certificate); empty for the system's alone.
    std::filesystem::path extraCaFile;
    // The TCP connect; the TLS handshake and the login after it have their own allowance.
    long connectTimeoutMs = 10000;
    long handshakeTimeoutMs = 15000;
    long timeoutMs = 60000;
    // Asked while the message goes out; false cancels the sending (the user's "Abbrechen").
    std::function<bool()> proceed;
};

struct MailAttachment {
    std::filesystem::path file;
    std::string name;     // the file name the recipient sees
    std::string mimeType; // e.g. "application/pdf"
};

struct MailMessage {
    std::string fromName;
    std::string fromAddress;
    std::string to;
    std::string replyTo;
    std::string subject;
    std::string body;
    std::vector<MailAttachment> attachments;
};

struct MailResult {
    bool sent = false;
    std::string error{}; // German, the cause in German words
    // The failure lay in the server, the account or the sender, not in this one recipient: the
    // next message would fail the same way.
    bool connection = false;
    // SHA-256 of the certificate that was refused, for the user to compare; empty otherwise.
    std::string peerFingerprint{};
    explicit operator bool() const { return sent; }
};

// A header value that holds CR or LF would let its text start headers of its own.
bool IsSafeHeaderValue(std::string_view value);
// A mail address of the simple form local@domain, without blanks, brackets or line breaks.
bool IsPlainMailAddress(std::string_view address);
// The value as an encoded word of RFC 2047 when it holds other than printable ASCII, else as it is.
std::string EncodeHeaderText(std::string_view cp1252);

// A header "Message-ID: <...@domain>" unique to this message, the domain that of the sender.
std::string MessageIdHeader(std::string_view fromAddress);

// Checks the message and sends it; nothing is sent when a check fails.
MailResult SendMail(const SmtpAccount& account, const MailMessage& message);

} // namespace platform
