// A server whose certificate is trusted but issued for another name is refused, with the
// German reason: the address reached must be the one the certificate names.
#include "platform/ftps_transfer.h"

#include "support/ftps_loopback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::LoopbackFtpServer;
using testing_support::TempDir;

TEST(TlsHostName, ATrustedCertificateForAnotherNameIsRefused)
{
    ASSERT_TRUE(testing_support::LoopbackFtpServerAvailable())
        << "python3-pyftpdlib, python3-openssl or openssl is missing (tools/setup installs them)";
    TempDir dir;
    LoopbackFtpServer server(dir / "srv", {.certificateName = "schulserver.example"});
    ASSERT_GT(server.port(), 0);
    testing_support::writeFile(dir / "f.html", "x");

    FtpsAccount account;
    account.host = "127.0.0.1";
    account.port = server.port();
    account.user = "planer";
    account.password = "geheim";
    // The certificate itself is the trusted authority: only its name is wrong.
    account.extraCaFile = server.certificate();
    account.timeoutMs = 30000;
    FtpsConnection connection;
    const FtpResult refused = connection.Upload(account, "", "f.html", dir / "f.html");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("Das Zertifikat ist f\xFCr einen anderen Servernamen ausgestellt."), std::string::npos)
        << refused.error;
    EXPECT_FALSE(std::filesystem::exists(server.root() / "f.html"));
}
