// Web pages fetched from a server of the test's own on 127.0.0.1.
#include "platform/web_page.h"

#include "support/http_loopback.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::HttpLoopback;

TEST(WebPage, ThePageArrivesWithItsTypeAndAfterARedirect)
{
    HttpLoopback server;
    ASSERT_GT(server.port(), 0);
    server.page("/handbuch/korva/korva.html",
                {200, "Content-Type: text/html; charset=utf-8\r\n", "<html><body>Einzelplan</body></html>"});
    server.page("/alt", {302, "Location: " + server.url("/handbuch/korva/korva.html") + "\r\n", ""});

    // The address adds a query that the registered path lacks; the page registered under the plain
    // path is still the one expected.
    const WebPage direct = FetchWebPage(server.url("/handbuch/korva/korva.html?k_einzelplan.html"));
    ASSERT_TRUE(direct.ok) << direct.error;
    EXPECT_EQ(direct.body, "<html><body>Einzelplan</body></html>");
    EXPECT_EQ(direct.contentType, "text/html; charset=utf-8");

    const WebPage moved = FetchWebPage(server.url("/alt"));
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(moved.body, "<html><body>Einzelplan</body></html>");
    // After the redirect the result names the address that delivered the page, not /alt, which was
    // asked for.
    EXPECT_EQ(moved.finalUrl, server.url("/handbuch/korva/korva.html"));
}

TEST(WebPage, FailuresGiveNoBodyAndAReason)
{
    HttpLoopback server;
    ASSERT_GT(server.port(), 0);
    // The 5000 bytes exceed the limit of 1000 set below, so the refusal comes from the size
    // although the status is 200.
    server.page("/gross", {200, "Content-Type: text/html\r\n", std::string(5000, 'x')});
    // A redirect may not lead out of the web: no file is read through it.
    server.page("/datei", {302, "Location: file:///etc/passwd\r\n", ""});
    WebPageLimits small;
    small.maxBytes = 1000;
    struct Case {
        const char* name;
        std::string url;
        WebPageLimits limits;
        const char* error; // a part of the reason, or empty for any
        bool asksTheServer;
    };
    const Case cases[] = {
        {"a page the server does not have", server.url("/fehlt"), {}, "Status 404", true},
        {"a page larger than allowed", server.url("/gross"), small, "zu gro\xDF", true},
        {"a redirect to a file", server.url("/datei"), {}, "", true},
        {"no web address", "file:///etc/passwd", {}, "keine Web-Adresse", false},
        {"a mail address", "smtp://127.0.0.1:" + std::to_string(server.port()), {}, "keine Web-Adresse", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server, so the requests are counted anew before each fetch; only the
        // growth belongs to this case.
        const std::size_t before = server.asked().size();
        const WebPage page = FetchWebPage(c.url, c.limits);
        EXPECT_FALSE(page.ok);
        EXPECT_TRUE(page.body.empty());
        EXPECT_FALSE(page.error.empty());
        // An empty part is found at position 0 of any text, so for the redirect to a file the
        // check above, that there is a reason at all, is the one that counts.
        EXPECT_NE(page.error.find(c.error), std::string::npos) << page.error;
        // The last two cases must fail before a request goes out.
        EXPECT_EQ(server.asked().size() > before, c.asksTheServer);
    }
}
