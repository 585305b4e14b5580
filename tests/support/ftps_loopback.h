#pragma once
// An FTP server for tests, on 127.0.0.1 only: tests/support/ftps_loopback_server.py run with a
// certificate made here with openssl for 127.0.0.1. Stopped (killed) when the object goes.

#include "support/loopback_process.h"

#include <algorithm>

namespace testing_support {

// Whether the server can run here: the system's Python with pyftpdlib and pyOpenSSL, and openssl.
inline bool LoopbackFtpServerAvailable()
{
    return std::system("/usr/bin/python3 -c 'import pyftpdlib, OpenSSL' > /dev/null 2>&1") == 0
           && std::system("command -v openssl > /dev/null 2>&1") == 0;
}

class LoopbackFtpServer {
public:
    struct Options {
        bool plain = false; // no TLS offered
        bool mlsd = true;   // false: MLSD answered as unknown
        bool cutUploads = false; // every upload breaks off after its first piece (TLS only)
        bool refuseDataTls = false; // the TLS handshake of every data connection is refused (522)
        std::string user = "planer";
        std::string password = "geheim";
        double loginDelay = 0; // seconds before a refused login is answered
        std::string certificateName = ""; // not empty: the certificate is for this host name, not 127.0.0.1
    };

    LoopbackFtpServer(const std::filesystem::path& folder, Options options) : m_folder(folder)
    {
        std::filesystem::create_directories(root());
        const bool made = options.plain ||
                          (options.certificateName.empty()
                               ? MakeCertificate(m_folder, "ftpserver", "127.0.0.1")
                               : MakeCertificateForName(m_folder, "ftpserver", options.certificateName));
        if (!made) {
            ADD_FAILURE() << "openssl could not make the certificate";
            return;
        }
        std::vector<std::string> args{"--root", root().string(), "--user", options.user, "--password",
                                      options.password};
        if (options.plain)
            args.push_back("--plain");
        else
            args.insert(args.end(), {"--cert", certificate().string(), "--key", (m_folder / "ftpserver.key").string()});
        if (!options.mlsd)
            args.push_back("--no-mlsd");
        if (options.cutUploads)
            args.push_back("--cut-uploads");
        if (options.refuseDataTls)
            args.push_back("--refuse-data-tls");
        if (options.loginDelay > 0)
            args.insert(args.end(), {"--login-delay", std::to_string(options.loginDelay)});
        m_process.start("ftps_loopback_server.py", std::move(args), m_folder / "ftpready", "the FTP server");
    }
    LoopbackFtpServer(const LoopbackFtpServer&) = delete;
    LoopbackFtpServer& operator=(const LoopbackFtpServer&) = delete;

    int port() const { return m_process.port(); }
    std::filesystem::path root() const { return m_folder / "ftproot"; }
    std::filesystem::path certificate() const { return m_folder / "ftpserver.pem"; }
    // The control connections the server accepted so far.
    int sessions() const
    {
        const std::string lines = ReadAll(m_folder / "ftpsessions");
        return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
    }

private:
    std::filesystem::path m_folder;
    LoopbackProcess m_process;
};

} // namespace testing_support
