#pragma once
// A mail server for tests, on 127.0.0.1 only: tests/support/smtp_loopback_server.py run with a
// certificate made here with openssl for 127.0.0.1. Stopped (killed) when the object goes.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

inline const char* kLoopbackPython = "/usr/bin/python3";

// Whether the server can run here: the system's Python with aiosmtpd, and openssl.
inline bool LoopbackMailServerAvailable()
{
    return std::system("/usr/bin/python3 -c 'import aiosmtpd' > /dev/null 2>&1") == 0
           && std::system("command -v openssl > /dev/null 2>&1") == 0;
}

// A self-signed certificate and key for `name` (an IP address) in `folder`; true when made.
inline bool MakeCertificate(const std::filesystem::path& folder, const std::string& stem, const std::string& ip)
{
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + ip
                                + " -addext subjectAltName=IP:" + ip + " -keyout '" + (folder / (stem + ".key")).string()
                                + "' -out '" + (folder / (stem + ".pem")).string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LoopbackMailServer {
public:
    struct Options {
        bool plain = false; // no STARTTLS offered
        std::string user = "planer@schule.test";
        std::string password = "richtig";
    };

    LoopbackMailServer(const std::filesystem::path& folder, Options options) : m_folder(folder)
    {
        std::filesystem::create_directories(m_folder / "post");
        if (!options.plain && !MakeCertificate(m_folder, "server", "127.0.0.1")) {
            ADD_FAILURE() << "openssl could not make the certificate";
            return;
        }
        const std::string script =
            (std::filesystem::path(KORVA_FIXTURES) / ".." / "support" / "smtp_loopback_server.py").string();
        std::vector<std::string> args{kLoopbackPython, script, "--out", (m_folder / "post").string(),
                                      "--ready", (m_folder / "ready").string(), "--user", options.user,
                                      "--password", options.password};
        if (options.plain) {
            args.push_back("--plain");
        } else {
            args.insert(args.end(), {"--cert", certificate().string(), "--key", (m_folder / "server.key").string()});
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, kLoopbackPython, nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
            ADD_FAILURE() << "the mail server did not start";
            return;
        }
        // Waits for the port; a server that never comes fails the test instead of hanging it.
        for (int i = 0; i < 600 && m_port == 0; ++i) {
            if (std::filesystem::exists(m_folder / "ready"))
                m_port = std::atoi(ReadAll(m_folder / "ready").c_str());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            if (m_port == 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                break;
            }
        }
        if (m_port == 0)
            ADD_FAILURE() << "the mail server gave no port";
    }
    ~LoopbackMailServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    LoopbackMailServer(const LoopbackMailServer&) = delete;
    LoopbackMailServer& operator=(const LoopbackMailServer&) = delete;

    int port() const { return m_port; }
    std::filesystem::path certificate() const { return m_folder / "server.pem"; }
    // The messages received so far, each with the envelope's recipients on its first line.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;
        for (int n = 1;; ++n) {
            const auto file = m_folder / "post" / (std::to_string(n) + ".eml");
            if (!std::filesystem::exists(file))
                return result;
            result.push_back(ReadAll(file));
        }
    }

private:
    std::filesystem::path m_folder;
    pid_t m_pid = 0;
    int m_port = 0;
};

} // namespace testing_support
