#include "platform/qt_locale.h"

#include <QLocale>

#include <clocale>
#include <cstdlib>

namespace platform {

namespace {

// The categories Qt reads besides LC_ALL and LANG; under LC_ALL they do not count.
const char* const kOverriddenCategories[] = {"LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES", "LC_MEASUREMENT",
                                             "LC_COLLATE"};

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

void setEnvironmentValue(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

void useGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

EnvironmentChanges GermanDateEnvironment(const std::function<std::optional<std::string>(const char*)>& variable)
{
    const std::optional<std::string> all = variable("LC_ALL");
    std::optional<std::string> time = all ? all : variable("LC_TIME");
    if (!time)
        time = variable("LANG");
    if (time && time->rfind("de", 0) == 0)
        return {};
    EnvironmentChanges changes;
    if (all) {
        // LC_ALL would hide LC_TIME: its value goes to LANG, which then speaks for every other
        // category, as LC_ALL did.
        changes.emplace_back("LC_ALL", std::nullopt);
        for (const char* category : kOverriddenCategories)
            if (variable(category))
                changes.emplace_back(category, std::nullopt);
        changes.emplace_back("LANG", *all);
    }
    changes.emplace_back("LC_TIME", "de_DE.UTF-8");
    return changes;
}

GermanSystemDates::GermanSystemDates()
{
    for (const auto& [name, value] : GermanDateEnvironment(environmentValue)) {
        m_saved.emplace_back(name, environmentValue(name.c_str()));
        setEnvironmentValue(name, value);
    }
}

GermanSystemDates::~GermanSystemDates()
{
    if (m_saved.empty())
        return;
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        setEnvironmentValue(it->first, it->second);
    // The application object set the C library's locale from the changed environment (where no
    // German locale is installed, that failed as a whole); it follows the real one again.
    std::setlocale(LC_ALL, "");
}

} // namespace platform
