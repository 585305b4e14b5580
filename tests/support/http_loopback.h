/*
 * One background thread accepts a connection, reads the request head, looks up the page and sends
 * the reply before it takes the next client. Tests register pages and read the recorded paths from
 * their own thread, so both containers are shared under one mutex. The socket already listens when
 * the constructor returns, so a URL can be requested at once.
 */
#pragma once
// A small web server on 127.0.0.1 for the tests of the web fetch: it answers every GET with the
// page registered for its path (404 otherwise) and records the paths asked for, until it goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class HttpLoopback {
public:
    struct Page {
        int status = 200;
        std::string headers; // extra header lines, each ended by "\r\n"
        std::string body;
    };

    HttpLoopback()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below.
        address.sin_port = 0;
        socklen_t size = sizeof address;
        // If a step fails, the port stays 0 and no thread starts; the destructor checks for both
        // cases.
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~HttpLoopback()
    {
        // The thread must end before the socket is closed, as it still polls and accepts on that
        // descriptor.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    HttpLoopback(const HttpLoopback&) = delete;
    HttpLoopback& operator=(const HttpLoopback&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    void page(const std::string& path, Page page)
    {
        const std::lock_guard lock(m_mutex);
        m_pages[path] = std::move(page);
    }
    std::vector<std::string> asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_listen, POLLIN, 0};
            // Waiting at most 50 ms brings the loop back to m_stop, so the destructor need not
            // wait for another client.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            answer(client);
            ::close(client);
        }
    }
    void answer(int client)
    {
        std::string request;
        char buffer[2048];
        // The head may arrive in several pieces; reading ends at its blank line or once 65536
        // bytes are reached.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd readable{client, POLLIN, 0};
            // A client silent for two seconds gets no reply, so it cannot hold up the single
            // thread for good.
            if (::poll(&readable, 1, 2000) <= 0)
                return;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // For "GET /a HTTP/1.1" start is 4 and the path runs to the next space, giving "/a".
        const std::size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        Page page{404, "Content-Type: text/plain\r\n", "nicht gefunden"};
        {
            const std::lock_guard lock(m_mutex);
            m_asked.push_back(path);
            // "/a?x=1" is looked up whole first, then as "/a"; the record keeps the query.
            const std::string plain = path.substr(0, path.find('?'));
            if (auto it = m_pages.find(path); it != m_pages.end())
                page = it->second;
            else if (auto found = m_pages.find(plain); found != m_pages.end())
                page = found->second;
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(page.status) + " X\r\n" + page.headers
                                  + "Content-Length: " + std::to_string(page.body.size())
                                  + "\r\nConnection: close\r\n\r\n" + page.body;
        // send may take only part of the reply. MSG_NOSIGNAL turns a connection closed by the
        // client into an error instead of a SIGPIPE that would end the test program.
        for (std::size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Page> m_pages;
    std::vector<std::string> m_asked;
};

} // namespace testing_support
