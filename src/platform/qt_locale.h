#pragma once
// German number and date formats for everything Qt formats, whatever the machine is set to.

namespace platform {

// Decimal comma, thousands point, dates as dd.MM.yyyy; call once after the QApplication exists.
void useGermanLocale();

} // namespace platform
