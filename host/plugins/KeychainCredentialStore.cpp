/*
 * Bridges keychain jobs to awaitable results. Each operation first asks missingSessionBus() and,
 * if a reason comes back, answers with it before a job exists. Otherwise it builds a job for
 * m_service and hands it to finish(), which owns it, starts it, waits for its signal and maps its
 * error to a Result.
 */
#include "plugins/KeychainCredentialStore.h"

#include "plugins/SessionBus.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

SecureCredentialStore::Result refused(const QString& reason)
{
    SecureCredentialStore::Result result;
    result.error = reason;
    return result;
}

// Takes ownership of the unstarted job; the coroutine frame keeps it alive across the wait.
template <typename JobType> QCoro::Task<SecureCredentialStore::Result> finish(JobType* job)
{
    // Without this the job would also delete itself after finishing, a second delete next to the
    // unique_ptr.
    job->setAutoDelete(false);
    std::unique_ptr<JobType> owned(job);
    owned->start();
    co_await qCoro(owned.get(), &QKeychain::Job::finished);
    SecureCredentialStore::Result result;
    if (owned->error() == QKeychain::NoError) {
        result.ok = true;
    } else if (owned->error() == QKeychain::EntryNotFound) {
        result.ok = true; // an absent key is an answer, not a failure
    } else {
        result.error = owned->errorString();
    }
    // Only a read job has textData(), so the other job types must not compile this branch. An
    // absent key leaves value empty while ok is true, which tells it from an empty stored text.
    if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) {
        if (owned->error() == QKeychain::NoError)
            result.value = owned->textData();
    }
    co_return result;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

std::optional<QString> KeychainCredentialStore::unavailableReason() const { return missingSessionBus(); }

QCoro::Task<SecureCredentialStore::Result> KeychainCredentialStore::read(const QString& key)
{
    if (const std::optional<QString> reason = unavailableReason())
        co_return refused(*reason);
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_return co_await finish(job);
}

QCoro::Task<SecureCredentialStore::Result> KeychainCredentialStore::write(const QString& key,
                                                                          const QString& value)
{
    if (const std::optional<QString> reason = unavailableReason())
        co_return refused(*reason);
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await finish(job);
}

QCoro::Task<SecureCredentialStore::Result> KeychainCredentialStore::remove(const QString& key)
{
    if (const std::optional<QString> reason = unavailableReason())
        co_return refused(*reason);
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_return co_await finish(job);
}
