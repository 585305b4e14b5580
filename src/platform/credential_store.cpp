/*
 * Keeps secrets in a map and hands out the store in force through a global pointer. While none is
 * set, callers share a store built as unavailable, which reads nothing and refuses writes, so they
 * need no null test.
 */
#include "platform/credential_store.h"

namespace platform {

std::optional<std::string> MemoryCredentialStore::read(const std::string& key)
{
    if (!m_available)
        return std::nullopt;
    const auto it = m_secrets.find(key);
    return it == m_secrets.end() ? std::optional<std::string>() : it->second;
}

bool MemoryCredentialStore::write(const std::string& key, const std::string& secret, std::string& error)
{
    if (!m_available) {
        error = "Es ist kein Schl\xFCsselbund erreichbar.";
        return false;
    }
    m_secrets[key] = secret;
    return true;
}

namespace {

MemoryCredentialStore& unavailableStore()
{
    static MemoryCredentialStore store(false);
    return store;
}

CredentialStore* g_store = nullptr;

} // namespace

CredentialStore& credentialStore() { return g_store ? *g_store : unavailableStore(); }

// The pointer is borrowed: the store must outlive its use here. Null brings the unavailable store
// back.
CredentialStore* setCredentialStore(CredentialStore* store)
{
    CredentialStore* previous = g_store;
    g_store = store;
    return previous;
}

} // namespace platform
