/*
 * Builds one e-mail as a MIME message and hands it to libcurl for delivery over SMTP with TLS.
 * SendMail first refuses bad account data, header values, addresses and unreadable attachments,
 * then fills the curl handle with the envelope, the headers and the MIME parts and blocks in
 * curl_easy_perform. On failure the curl code, the server's last reply and the TLS and TCP records
 * go through MailExplain, which turns them into a German text. A sender name or subject beyond
 * printable ASCII passes through EncodeHeaderText. The random engine in MessageIdHeader is state
 * shared between calls and has its own lock.
 */
#include "platform/smtp_mail.h"

#include "platform/cp1252.h"
#include "platform/curl_tls.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>

namespace platform {

namespace {

using curl_tls::CurlDeleter;
using curl_tls::IsPlainHostName;

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters; a rest of one or two bytes is padded with '='. "Hi" (0x48
// 0x69) gives v = 0x486900, whose six-bit groups 18, 6 and 36 yield "SGk=". Empty data gives an
// empty string.
std::string Base64(std::string_view data)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // The casts keep bytes above 0x7F from being sign-extended, which would set high bits in v
        // and push the index v >> 18 past the table.
        const unsigned v = (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8 | (unsigned char)data[i + 2];
        out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], kBase64[v & 63]};
    }
    if (i + 1 == data.size()) {
        const unsigned v = (unsigned char)data[i] << 16;
        out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == data.size()) {
        const unsigned v = (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8;
        out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], '='};
    }
    return out;
}

// Accepts 0x20 to 0x7E, the blank included; control characters and DEL count as not printable, and
// an empty text passes.
bool IsPrintableAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

// Returns the name with a trailing blank, ready to stand before "<address>", or nothing for an
// empty name. An encoded word must stay outside quotes, because mail readers do not decode it
// inside a quoted string; a plain name is quoted so that commas and the like have no meaning of
// their own.
std::string DisplayName(const std::string& name)
{
    if (name.empty())
        return {};
    if (!IsPrintableAscii(name))
        return EncodeHeaderText(name) + " ";
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\" ";
}

std::string DateHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The names are spelled out because the mail format wants English ones, whatever locale the
    // program runs in.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

// Leaves `connection` false, which marks a failure of this one message; SendMail raises the flag
// afterwards for the curl codes that concern the server.
MailResult MailRefused(std::string text) { return {false, std::move(text)}; }

MailResult AccountRefused(std::string text)
{
    MailResult r{false, std::move(text)};
    r.connection = true;
    return r;
}

// The order of the tests matters: certificate and login refusals are settled before the switch, so
// its cases see only what is left. `reply` is the last SMTP reply code, or 0 when there was none.
std::string MailExplain(CURLcode code, const SmtpAccount& account, long reply, const curl_tls::PeerCheck& peer,
                        const curl_tls::TcpConnect& tcp, const MailMessage& message)
{
    const std::string server = "\"" + account.server + "\"";
    // Said wholly in German: the user decides on it by the fingerprint.
    if (curl_tls::IsCertificateRefusal(code))
        return curl_tls::CertificateRefusalText("des Mailservers " + server, peer, account.extraCaFile);
    // 535 is SMTP's reply to failed authentication, so it counts as a refused login whichever code
    // curl returned.
    if (code == CURLE_LOGIN_DENIED || reply == 535)
        return "Der Mailserver " + server + " hat die Anmeldung abgelehnt: Benutzername oder Passwort ist falsch.";
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return "Der Mailserver " + server + " wurde nicht gefunden.";
    case CURLE_COULDNT_CONNECT:
        // Rounds the milliseconds up to whole seconds, so 10000 is shown as 10 and 1500 as 2, and
        // a limit below one second never reads as 0.
        if (tcp.timedOut)
            return "Der Mailserver " + server + " antwortet nicht: keine Verbindung innerhalb von " +
                   std::to_string((account.connectTimeoutMs + 999) / 1000) + " Sekunden (Port " +
                   std::to_string(account.port) + ").";
        return "Keine Verbindung zum Mailserver " + server + " (Port " + std::to_string(account.port) + ").";
    case CURLE_OPERATION_TIMEDOUT:
        // The literal is split because a hex escape takes every hex digit after it: the "be" that
        // follows would otherwise become part of \xFC.
        return "Der Mailserver " + server + " antwortet nicht (Zeit\xFC" "berschreitung).";
    case CURLE_USE_SSL_FAILED:
        return "Der Mailserver " + server + " bietet keine verschl\xFCsselte Verbindung (STARTTLS) an; "
               "unverschl\xFCsselt wird nicht gesendet.";
    case CURLE_SSL_CACERT_BADFILE:
        return "Die Zertifikatsdatei " + account.extraCaFile.string() + " kann nicht gelesen werden.";
    case CURLE_SSL_CONNECT_ERROR:
        return "Die verschl\xFCsselte Verbindung zum Mailserver " + server + " kam nicht zustande.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // These replies refuse a mailbox, but curl reports them under general transfer codes; the
        // reply number tells such a refusal from a broken connection.
        if (reply == 550 || reply == 551 || reply == 553)
            return "Der Mailserver " + server + " hat die Adresse \"" + message.to + "\" oder den Absender \"" +
                   message.fromAddress + "\" abgelehnt.";
        return "Die Verbindung zum Mailserver " + server + " brach ab.";
    case CURLE_READ_ERROR: return "Ein Anhang der Nachricht konnte nicht gelesen werden.";
    case CURLE_ABORTED_BY_CALLBACK: return "Das Senden wurde abgebrochen.";
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_UPLOAD_FAILED: return "Der Mailserver " + server + " hat die Nachricht nicht angenommen.";
    default: break;
    }
    // The numbers let a technician look the case up; libcurl's own English words stay out.
    std::string text = "Die Nachricht konnte nicht gesendet werden (Fehler " + std::to_string(static_cast<int>(code));
    if (reply > 0)
        text += ", Antwort des Servers " + std::to_string(reply);
    return text + ").";
}

struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// `data` is the address of account.proceed, set in SendMail. A result other than 0 makes libcurl
// stop with CURLE_ABORTED_BY_CALLBACK.
int Proceed(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* proceed = static_cast<const std::function<bool()>*>(data);
    return (*proceed)() ? 0 : 1;
}

void Append(std::unique_ptr<curl_slist, ListDeleter>& list, const std::string& line)
{
    // For a list that is not empty, curl_slist_append returns the same head pointer. The old
    // pointer is therefore released before the reset, which would otherwise free the very list it
    // is about to hold. When the call returns null, `list` still owns what it had.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown) {
        list.release();
        list.reset(grown);
    }
}

} // namespace

// NUL is refused as well, because the values reach libcurl through c_str() and would be cut there.
bool IsSafeHeaderValue(std::string_view value)
{
    return value.find('\r') == std::string_view::npos && value.find('\n') == std::string_view::npos
           && value.find('\0') == std::string_view::npos;
}

bool IsPlainMailAddress(std::string_view address)
{
    const auto at = address.find('@');
    // Exactly one '@' with something on both sides: "@x", "a@" and "a@b@c" all fail here.
    if (at == std::string_view::npos || at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != address.npos)
        return false;
    for (const char c : address) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '(' || c == ')'
            || c == '[' || c == ']' || c == '\\')
            return false;
    }
    return IsPlainHostName(address.substr(at + 1));
}

std::string EncodeHeaderText(std::string_view cp1252)
{
    if (IsPrintableAscii(cp1252))
        return std::string(cp1252);
    // Each encoded word stays below 76 characters and never splits a character.
    const std::string utf8 = cp1252::toUtf8(cp1252);
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // 45 bytes make 60 Base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" a word has
        // 72. If the cut falls on a UTF-8 continuation byte (10xxxxxx), it moves back to the start
        // of that character: when byte 45 is the second byte of an umlaut, the word takes 44
        // bytes.
        std::size_t end = std::min(utf8.size(), i + 45);
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Readers drop the blank between adjacent encoded words, so it does not show up in the
        // decoded text.
        if (!out.empty())
            out += ' ';
        out += "=?UTF-8?B?" + Base64(std::string_view(utf8).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string MessageIdHeader(std::string_view fromAddress)
{
    // Drawing a number changes the engine, so threads sending at the same time must take turns;
    // the formatting below needs no lock.
    static std::mutex lock;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t first = 0, second = 0;
    {
        const std::lock_guard<std::mutex> hold(lock);
        first = engine();
        second = engine();
    }
    const std::size_t at = fromAddress.rfind('@');
    std::string domain = at == std::string_view::npos ? std::string() : std::string(fromAddress.substr(at + 1));
    // A domain that IsPlainHostName turns down is replaced, so the header keeps its form
    // id@domain.
    if (!IsPlainHostName(domain))
        domain = "localhost";
    // Two numbers of 16 hex digits and the dot make 33 characters, which fit with the closing NUL.
    char id[64];
    std::snprintf(id, sizeof id, "%016llx.%016llx", static_cast<unsigned long long>(first),
                  static_cast<unsigned long long>(second));
    return "Message-ID: <" + std::string(id) + "@" + domain + ">";
}

MailResult SendMail(const SmtpAccount& account, const MailMessage& message)
{
    if (!IsPlainHostName(account.server))
        return AccountRefused("Der Name des Mailservers \"" + account.server + "\" ist ung\xFCltig.");
    if (account.port < 1 || account.port > 65535)
        return AccountRefused("Der Port " + std::to_string(account.port) + " des Mailservers ist ung\xFCltig.");
    // The body is left out on purpose of this loop: it is no header and may hold line breaks.
    for (const std::string* value : {&message.fromName, &message.subject, &message.to, &message.replyTo,
                                     &message.fromAddress, &account.user})
        if (!IsSafeHeaderValue(*value))
            return MailRefused("Eine Kopfzeile der Nachricht enth\xE4lt einen Zeilenumbruch; die Nachricht wird nicht gesendet.");
    if (!IsPlainMailAddress(message.fromAddress))
        return AccountRefused("Die Absenderadresse \"" + message.fromAddress + "\" ist ung\xFCltig.");
    if (!IsPlainMailAddress(message.to))
        return MailRefused("Die Empf\xE4ngeradresse \"" + message.to + "\" ist ung\xFCltig.");
    if (!message.replyTo.empty() && !IsPlainMailAddress(message.replyTo))
        return MailRefused("Die Antwortadresse \"" + message.replyTo + "\" ist ung\xFCltig.");
    for (const MailAttachment& a : message.attachments) {
        if (!IsSafeHeaderValue(a.name) || a.name.find('"') != std::string::npos || !IsSafeHeaderValue(a.mimeType))
            return MailRefused("Der Name des Anhangs \"" + a.name + "\" ist ung\xFCltig.");
        // libcurl reads the attachment only during the transfer; opening it now names the file in
        // the error before a connection is made. A file that fails later ends in CURLE_READ_ERROR.
        std::ifstream probe(a.file, std::ios::binary);
        if (!probe)
            return MailRefused("Der Anhang " + a.file.string() + " kann nicht gelesen werden.");
    }

    curl_tls::GlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return MailRefused("Die Nachricht konnte nicht gesendet werden (kein Speicher).");
    CURL* c = curl.get();
    char errors[CURL_ERROR_SIZE] = {};
    // Both are handed over by pointer and read by MailExplain after a failure, so they must
    // outlive the transfer.
    curl_tls::PeerCheck peer;
    curl_tls::TcpConnect tcp;
    const std::string scheme = account.security == SmtpSecurity::Tls ? "smtps://" : "smtp://";
    const std::string url = scheme + account.server + ":" + std::to_string(account.port);
    // STARTTLS on smtp://, TLS from the start on smtps://; never plain text.
    curl_tls::SetCheckedTls(c,
                            {url, "smtp,smtps", account.extraCaFile, account.connectTimeoutMs,
                             account.handshakeTimeoutMs, account.timeoutMs, &peer, &tcp},
                            errors);
    if (account.proceed) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Proceed);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::function<bool()>*>(&account.proceed));
    }
    if (account.login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.c_str());
    }
    const std::string from = "<" + message.fromAddress + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    // libcurl keeps the pointer without copying the list, so this list, and likewise `headers` and
    // `mime` below, must live until curl_easy_perform has returned.
    std::unique_ptr<curl_slist, ListDeleter> recipients;
    Append(recipients, "<" + message.to + ">");
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    std::unique_ptr<curl_slist, ListDeleter> headers;
    Append(headers, DateHeader());
    Append(headers, "From: " + DisplayName(message.fromName) + "<" + message.fromAddress + ">");
    Append(headers, "To: <" + message.to + ">");
    if (!message.replyTo.empty())
        Append(headers, "Reply-To: <" + message.replyTo + ">");
    Append(headers, "Subject: " + EncodeHeaderText(message.subject));
    Append(headers, MessageIdHeader(message.fromAddress));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    const std::string body = cp1252::toUtf8(message.body);
    curl_mimepart* text = curl_mime_addpart(mime.get());
    // The length is passed along, so the body does not end at a NUL.
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const MailAttachment& a : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_filedata(part, a.file.c_str());
        curl_mime_filename(part, a.name.c_str());
        curl_mime_type(part, a.mimeType.empty() ? "application/octet-stream" : a.mimeType.c_str());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        long reply = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
        MailResult r = MailRefused(MailExplain(code, account, reply, peer, tcp, message));
        if (curl_tls::IsCertificateRefusal(code))
            r.peerFingerprint = peer.fingerprint;
        // These codes would meet the next message as well, or mean that the user cancelled. Codes
        // not listed, such as a refused recipient or an unreadable attachment, leave `connection`
        // false.
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_USE_SSL_FAILED:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_LOGIN_DENIED:
        case CURLE_ABORTED_BY_CALLBACK: r.connection = true; break;
        default: break;
        }
        return r;
    }
    return {true, {}};
}

} // namespace platform
