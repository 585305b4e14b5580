#pragma once
// A mail server for tests, on 127.0.0.1 only: tests/support/smtp_loopback_server.py run with a
// certificate made here with openssl for 127.0.0.1. Stopped (killed) when the object goes.

#include "support/loopback_process.h"

namespace testing_support {

// Whether the server can run here: the system's Python with aiosmtpd, and openssl.
inline bool LoopbackMailServerAvailable()
{
    return std::system("/usr/bin/python3 -c 'import aiosmtpd' > /dev/null 2>&1") == 0
           && std::system("command -v openssl > /dev/null 2>&1") == 0;
}

class LoopbackMailServer {
public:
    struct Options {
        bool plain = false; // no STARTTLS offered
        std::string user = "planer@schule.test";
        std::string password = "richtig";
        double loginDelay = 0; // seconds before a refused login is answered
    };

    LoopbackMailServer(const std::filesystem::path& folder, Options options) : m_folder(folder)
    {
        std::filesystem::create_directories(m_folder / "post");
        if (!options.plain && !MakeCertificate(m_folder, "server", "127.0.0.1")) {
            ADD_FAILURE() << "openssl could not make the certificate";
            return;
        }
        std::vector<std::string> args{"--out", (m_folder / "post").string(), "--user", options.user,
                                      "--password", options.password};
        if (options.plain)
            args.push_back("--plain");
        else
            args.insert(args.end(), {"--cert", certificate().string(), "--key", (m_folder / "server.key").string()});
        if (options.loginDelay > 0)
            args.insert(args.end(), {"--login-delay", std::to_string(options.loginDelay)});
        m_process.start("smtp_loopback_server.py", std::move(args), m_folder / "ready", "the mail server");
    }
    LoopbackMailServer(const LoopbackMailServer&) = delete;
    LoopbackMailServer& operator=(const LoopbackMailServer&) = delete;

    int port() const { return m_process.port(); }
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
    LoopbackProcess m_process;
};

} // namespace testing_support
