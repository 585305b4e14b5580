#pragma once
// Where secrets such as the mail password live: the desktop's keychain when one answers, never
// a settings file. A store that cannot answer says so, and the caller asks the user instead.

#include <map>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // False when the store cannot be asked at all (no keychain running).
    virtual bool available() const = 0;
    // The secret; nothing when the store does not hold the key or cannot be asked.
    virtual std::optional<std::string> read(const std::string& key) = 0;
    // False when the secret could not be kept; `error` says why, in German.
    virtual bool write(const std::string& key, const std::string& secret, std::string& error) = 0;
    virtual void remove(const std::string& key) = 0;
};

// Keeps secrets in memory only: the store of the tests, and the session store of a program
// that finds no keychain.
class MemoryCredentialStore final : public CredentialStore {
public:
    explicit MemoryCredentialStore(bool available = true) : m_available(available) {}
    bool available() const override { return m_available; }
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& secret, std::string& error) override;
    void remove(const std::string& key) override { m_secrets.erase(key); }

private:
    bool m_available;
    std::map<std::string, std::string> m_secrets;
};

// The store in force; until a program installs the keychain, a store that is not available.
CredentialStore& credentialStore();
// Returns the store that was in force, so that tests can put it back.
CredentialStore* setCredentialStore(CredentialStore* store);

} // namespace platform
