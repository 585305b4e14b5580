#pragma once
// The desktop's keychain (Secret Service or KWallet through QtKeychain) as the program's
// credential store. Never falls back to a file: without a keychain it reports itself not
// available and the program keeps a secret for the session only.

#include "platform/credential_store.h"

#include <string>

namespace platform {

class KeychainCredentialStore final : public CredentialStore {
public:
    // `service` names the program in the keychain.
    explicit KeychainCredentialStore(std::string service);
    bool available() const override;
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& secret, std::string& error) override;
    void remove(const std::string& key) override;

private:
    std::string m_service;
    // Asked once: a keychain that did not answer does not answer later in the session either.
    mutable int m_available = -1;
};

} // namespace platform
