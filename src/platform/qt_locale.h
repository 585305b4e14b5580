#pragma once
// German number and date formats for everything Qt formats, whatever the machine is set to.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Decimal comma, thousands point, dates as dd.MM.yyyy; call once after the QApplication exists.
void useGermanLocale();

// Qt's own file dialog writes the dates of the files in the system locale, which Qt reads from
// the environment once, while the application object is made. Made before the application
// object and destroyed right after it, this object has Qt read German dates there; then the
// environment and the C library's locale are as they were.
class GermanSystemDates {
public:
    GermanSystemDates();
    ~GermanSystemDates();
    GermanSystemDates(const GermanSystemDates&) = delete;
    GermanSystemDates& operator=(const GermanSystemDates&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The variables to set (a value) or to remove (none) so that the dates are German while the
// other categories stay as they are; nothing when the dates are German already.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
EnvironmentChanges GermanDateEnvironment(const std::function<std::optional<std::string>(const char*)>& variable);

} // namespace platform
