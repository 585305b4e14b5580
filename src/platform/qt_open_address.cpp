/*
 * Registers an opener that reads the address as UTF-8 and parses it strictly, so that a malformed
 * one is not silently repaired.
 */
#include "platform/qt_open_address.h"

#include "platform/open_address.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

void installQtAddressOpener()
{
    setAddressOpener([](const std::string& address) {
        return QDesktopServices::openUrl(QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                                              QUrl::StrictMode));
    });
}

} // namespace platform
