#include "platform/qt_locale.h"

#include <QLocale>

namespace platform {

void useGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace platform
