/*
 * Turns the keychain's asynchronous jobs into blocking calls: each operation builds a job on the
 * stack, names the entry by service and key, and runs it in a local event loop until it finishes.
 * Reading, writing and removing first ask available(), whose single probe holds for the life of
 * the object. Keys and secrets are Windows-1252 in the program and UTF-8 in the keychain, so they
 * are converted on the way.
 */
#include "platform/qt_keychain_store.h"

#include "platform/cp1252.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace platform {

namespace {

// Runs a keychain job to its end; the jobs answer through the event loop.
void RunJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack and is asked for its error and text after the loop, so
    // it must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before the start, so that the end of the job cannot be missed and leave the loop
    // running.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

bool NoKeychain(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
           || error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service) : m_service(std::move(service)) {}

bool KeychainCredentialStore::available() const
{
    if (m_available < 0) {
        QKeychain::ReadPasswordJob job(QString::fromStdString(m_service));
        // The probe's entry need not exist: "not found" is no error of NoKeychain, so it gives 1,
        // while AccessDenied gives 0.
        job.setKey(QStringLiteral("--probe--"));
        RunJob(job);
        m_available = NoKeychain(job.error()) ? 0 : 1;
    }
    return m_available == 1;
}

std::optional<std::string> KeychainCredentialStore::read(const std::string& key)
{
    if (!available())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(QString::fromStdString(m_service));
    job.setKey(QString::fromStdString(cp1252::toUtf8(key)));
    RunJob(job);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return cp1252::fromUtf8(job.textData().toStdString());
}

bool KeychainCredentialStore::write(const std::string& key, const std::string& secret, std::string& error)
{
    if (!available()) {
        error = "Es ist kein Schl\xFCsselbund erreichbar.";
        return false;
    }
    QKeychain::WritePasswordJob job(QString::fromStdString(m_service));
    job.setKey(QString::fromStdString(cp1252::toUtf8(key)));
    job.setTextData(QString::fromStdString(cp1252::toUtf8(secret)));
    RunJob(job);
    if (job.error() != QKeychain::NoError) {
        error = "Der Schl\xFCsselbund hat das Passwort nicht angenommen (" + cp1252::fromUtf8(job.errorString().toStdString()) + ").";
        return false;
    }
    return true;
}

void KeychainCredentialStore::remove(const std::string& key)
{
    if (!available())
        return;
    QKeychain::DeletePasswordJob job(QString::fromStdString(m_service));
    job.setKey(QString::fromStdString(cp1252::toUtf8(key)));
    RunJob(job);
}

} // namespace platform
