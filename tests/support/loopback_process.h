#pragma once
// The common part of the test servers on 127.0.0.1: a Python script from tests/support started as
// a child process, its port read from the file it writes once it listens, and the process stopped
// (killed) when the object goes. Also the certificate maker and file reader the servers share.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "support/test_paths.h"

extern char** environ;

namespace testing_support {

inline const char* kLoopbackPython = "/usr/bin/python3";

// A self-signed certificate and key for `ip` in `folder` as <stem>.pem and <stem>.key; true when made.
inline bool MakeCertificate(const std::filesystem::path& folder, const std::string& stem, const std::string& ip)
{
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + ip
                                + " -addext subjectAltName=IP:" + ip + " -keyout '" + (folder / (stem + ".key")).string()
                                + "' -out '" + (folder / (stem + ".pem")).string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The same for a host name instead of an address: a certificate that a server reached at
// 127.0.0.1 shows for another name.
inline bool MakeCertificateForName(const std::filesystem::path& folder, const std::string& stem, const std::string& name)
{
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name
                                + " -addext subjectAltName=DNS:" + name + " -keyout '" + (folder / (stem + ".key")).string()
                                + "' -out '" + (folder / (stem + ".pem")).string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The SHA-256 fingerprint of a PEM certificate as openssl prints it ("AB:CD:..."); empty on failure.
inline std::string CertificateFingerprint(const std::filesystem::path& pem)
{
    const std::string command = "openssl x509 -noout -fingerprint -sha256 -in '" + pem.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    const auto equals = out.find('=');
    if (equals == std::string::npos)
        return {};
    out = out.substr(equals + 1);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

inline std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LoopbackProcess {
public:
    LoopbackProcess() = default;
    LoopbackProcess(const LoopbackProcess&) = delete;
    LoopbackProcess& operator=(const LoopbackProcess&) = delete;
    ~LoopbackProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }

    // Runs tests/support/<script> with `args` and waits until it writes its port into `readyFile`.
    // `what` names the server in the failure messages ("the mail server did not start").
    void start(const std::string& script, std::vector<std::string> args, const std::filesystem::path& readyFile,
               const std::string& what)
    {
        const std::string scriptPath = (std::filesystem::path(testing_support::fixturesDir()) / ".." / "support" / script).string();
        args.insert(args.begin(), {kLoopbackPython, scriptPath, "--ready", readyFile.string()});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, kLoopbackPython, nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
            ADD_FAILURE() << what << " did not start";
            return;
        }
        // Waits for the port; a server that never comes fails the test instead of hanging it.
        for (int i = 0; i < 600 && m_port == 0; ++i) {
            if (std::filesystem::exists(readyFile))
                m_port = std::atoi(ReadAll(readyFile).c_str());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            if (m_port == 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                break;
            }
        }
        if (m_port == 0) {
            ADD_FAILURE() << what << " gave no port";
        }
    }

    int port() const { return m_port; }

private:
    pid_t m_pid = 0;
    int m_port = 0;
};

} // namespace testing_support
