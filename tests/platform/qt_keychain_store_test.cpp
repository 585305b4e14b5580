// The keychain store where no keychain runs: it says so and keeps nothing, and above all it
// writes no file in its place (the keychain library could fall back to a readable file).
#include "platform/qt_keychain_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Points the session bus, home and configuration folder into the test's folder for the test.
class Environment {
public:
    Environment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~Environment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

bool FolderHasFiles(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            return true;
    return false;
}

TEST(KeychainStore, WithoutAKeychainNothingIsKeptAndNoFileWritten)
{
    testing_support::TempDir dir;
    Environment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "kein-bus").string());
    Environment home("HOME", dir.path().string());
    Environment config("XDG_CONFIG_HOME", (dir / "config").string());
    platform::KeychainCredentialStore store("korva2-test");
    ASSERT_FALSE(store.available());
    std::string error;
    EXPECT_FALSE(store.write("smtp:planer@schule.test", "geheim", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(store.read("smtp:planer@schule.test"));
    EXPECT_FALSE(FolderHasFiles(dir.path()));
}

} // namespace
