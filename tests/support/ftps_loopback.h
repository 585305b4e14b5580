#pragma once
// An FTP server for tests, on 127.0.0.1 only: tests/support/ftps_loopback_server.py run with a
// certificate made here with openssl for 127.0.0.1. Stopped (killed) when the object goes.

#include "support/smtp_loopback.h"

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
        std::string user = "planer";
        std::string password = "geheim";
    };

    LoopbackFtpServer(const std::filesystem::path& folder, Options options) : m_folder(folder)
    {
        std::filesystem::create_directories(root());
        if (!options.plain && !MakeCertificate(m_folder, "ftpserver", "127.0.0.1")) {
            ADD_FAILURE() << "openssl could not make the certificate";
            return;
        }
        const std::string script =
            (std::filesystem::path(KORVA_FIXTURES) / ".." / "support" / "ftps_loopback_server.py").string();
        std::vector<std::string> args{kLoopbackPython, script, "--root", root().string(), "--ready",
                                      (m_folder / "ftpready").string(), "--user", options.user,
                                      "--password", options.password};
        if (options.plain)
            args.push_back("--plain");
        else
            args.insert(args.end(), {"--cert", certificate().string(), "--key", (m_folder / "ftpserver.key").string()});
        if (!options.mlsd)
            args.push_back("--no-mlsd");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, kLoopbackPython, nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
            ADD_FAILURE() << "the FTP server did not start";
            return;
        }
        // Waits for the port; a server that never comes fails the test instead of hanging it.
        for (int i = 0; i < 600 && m_port == 0; ++i) {
            if (std::filesystem::exists(m_folder / "ftpready"))
                m_port = std::atoi(ReadAll(m_folder / "ftpready").c_str());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            if (m_port == 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                break;
            }
        }
        if (m_port == 0)
            ADD_FAILURE() << "the FTP server gave no port";
    }
    ~LoopbackFtpServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    LoopbackFtpServer(const LoopbackFtpServer&) = delete;
    LoopbackFtpServer& operator=(const LoopbackFtpServer&) = delete;

    int port() const { return m_port; }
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
    pid_t m_pid = 0;
    int m_port = 0;
};

} // namespace testing_support
