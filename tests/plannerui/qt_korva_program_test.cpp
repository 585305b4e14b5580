#include "plannerui/qt_korva_program.h"

#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/open_address.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <QTextBrowser>
#include <QUrl>

#include <string>
#include <vector>

using namespace korva;

TEST(Korva2Program, LinksFollowedInTheManualWindowReachTheDesktop)
{
    // The services replace the dialog service of the tests; it is put back at once.
    platform::DialogService& tests = platform::dialogs();
    InstallKorvaServices();
    platform::setDialogService(&tests);

    std::vector<std::string> opened;
    const platform::AddressOpener installed = platform::setAddressOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    EXPECT_TRUE(static_cast<bool>(installed)) << "korva2 opens addresses with the desktop's programs";
    const ManualBrowserLauncher launcher = SetManualBrowserLauncher({});
    EXPECT_TRUE(static_cast<bool>(launcher)) << "the manual goes to the desktop's browser";

    // The manual window frees itself when closed, so it is never made on the stack.
    QPointer<THandbuch> window = new THandbuch;
    window->Browser()->anchorClicked(QUrl(QStringLiteral("https://handbuch.example.org/k_start.html")));
    delete window.data();
    EXPECT_EQ(opened, std::vector<std::string>{"https://handbuch.example.org/k_start.html"});
    platform::setAddressOpener({});
    SetManualBrowserLauncher({});
}
