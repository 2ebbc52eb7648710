/*
 * Keeps secrets in the platform's keychain and, once no service answers, in a map inside the
 * object. Read, write and remove each pass a job factory to runJob, which reduces the job's error
 * to an outcome. A missing service switches the object to the map, and the operation that met it
 * is finished there; other failures throw. The switch is never undone here, so later operations
 * skip the keychain.
 */
#include "platform/keychain_secure_store.h"

#include "platform/chunked_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// NotFound stands apart because it is a normal answer for read and remove, while write treats it
// as a failure.
enum class Outcome { Done, NotFound, NoService, Failed };

struct JobResult {
    Outcome outcome = Outcome::Done;
    QString error;
};

// True when the error means that no keychain service answers at all.
bool isMissingService(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return true;
#if defined(Q_OS_LINUX)
    // Without a session bus or a secret service qtkeychain reports an unspecified error.
    case QKeychain::OtherError:
        return true;
#endif
    // Errors such as refused access stay failures, so the caller hears of them and the store does
    // not slip into memory-only mode.
    default:
        return false;
    }
}

QCoro::Task<JobResult> runJobOnce(QKeychain::Job& job)
{
    // Connected before the start: a job that finishes inside start() sets the flag, and the loop
    // then does not wait for a signal that has already passed.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job,
                     [&finished](QKeychain::Job*) { finished = true; });
    job.start();
    while (!finished) {
        auto signal = qCoro(&job, &QKeychain::Job::finished);
        co_await std::move(signal);
    }
    JobResult result;
    const QKeychain::Error error = job.error();
    if (error == QKeychain::NoError) {
        result.outcome = Outcome::Done;
    } else if (error == QKeychain::EntryNotFound) {
        result.outcome = Outcome::NotFound;
    } else if (isMissingService(error)) {
        result.outcome = Outcome::NoService;
        result.error = job.errorString();
    } else {
        result.outcome = Outcome::Failed;
        result.error = job.errorString();
    }
    co_return result;
}

// Runs a job made by the factory; a missing service may be a moment's hiccup of the session's
// secret service, so it gets one more try with a fresh job.
template <typename Factory>
QCoro::Task<JobResult> runJob(Factory makeJob, std::unique_ptr<QKeychain::Job>& finished)
{
    // The job is handed to the caller's pointer because read still takes the text from it after
    // this task ends.
    finished = makeJob();
    auto first = runJobOnce(*finished);
    JobResult result = co_await std::move(first);
    if (result.outcome != Outcome::NoService) {
        co_return result;
    }
    // Replaces and destroys the first job, which has finished. The second result stands, so it
    // takes two missing-service outcomes in a row to switch the store to memory.
    finished = makeJob();
    auto second = runJobOnce(*finished);
    co_return co_await std::move(second);
}

template <typename JobType>
std::unique_ptr<JobType> makeJob(const QString& service, const QString& key)
{
    auto job = std::make_unique<JobType>(service);
    // The unique_ptr owns the job; if it also deleted itself after finishing, it would be freed
    // twice.
    job->setAutoDelete(false);
    // With the fallback allowed, qtkeychain may keep the secret unencrypted when it finds no
    // keychain. Refusing it makes the job fail instead, which leads to the memory map.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

// Only Windows needs the splitting: a default part of 600 UTF-16 units takes at most 1800 bytes as
// UTF-8, within the limit. Elsewhere a value is stored whole.
std::shared_ptr<SecureStore> SecureStore::createDefault()
{
#if defined(Q_OS_WIN)
    // The Windows credential store holds at most 2560 bytes per entry.
    return std::make_shared<ChunkedSecureStore>(std::make_shared<KeychainSecureStore>());
#else
    return std::make_shared<KeychainSecureStore>();
#endif
}

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{}

void KeychainSecureStore::switchToMemoryOnly(const QString& reason)
{
    // Several operations under way may each find the service missing; only the first one logs the
    // warning.
    if (m_memoryOnly) {
        return;
    }
    m_memoryOnly = true;
    qWarning().noquote() << QStringLiteral("No keychain service answers (%1); the login is kept "
                                           "in memory for this run only.")
                                .arg(reason);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (!m_memoryOnly) {
        std::unique_ptr<QKeychain::Job> job;
        // The factory may run twice and captures the key by reference; that holds because the
        // parameter lives in this coroutine until it ends.
        auto run = runJob(
            [this, &key] { return makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key); }, job);
        const JobResult result = co_await std::move(run);
        switch (result.outcome) {
        case Outcome::Done:
            // The cast is valid because the factory above makes nothing but read jobs.
            co_return static_cast<QKeychain::ReadPasswordJob*>(job.get())->textData();
        case Outcome::NotFound:
            co_return std::nullopt;
        case Outcome::Failed:
            throw SecureStoreException(QStringLiteral("Cannot read from the keychain: ") +
                                       result.error);
        case Outcome::NoService:
            switchToMemoryOnly(result.error);
            break;
        }
    }
    // Reached in memory-only mode or right after the switch. Nothing is copied over from the
    // keychain, so a key not written since then reads as none.
    const auto found = m_memory.constFind(key);
    co_return found == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    if (!m_memoryOnly) {
        std::unique_ptr<QKeychain::Job> job;
        auto run = runJob(
            [this, &key, &value] {
                auto write = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
                // Set inside the factory, so that the job of a second try carries the value too.
                write->setTextData(value);
                return write;
            },
            job);
        const JobResult result = co_await std::move(run);
        if (result.outcome == Outcome::Done) {
            co_return;
        }
        if (result.outcome != Outcome::NoService) {
            throw SecureStoreException(QStringLiteral("Cannot write to the keychain: ") +
                                       result.error);
        }
        switchToMemoryOnly(result.error);
    }
    // The value the keychain could not take is kept here, so a later read in this run finds it.
    m_memory.insert(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    if (!m_memoryOnly) {
        std::unique_ptr<QKeychain::Job> job;
        auto run = runJob(
            [this, &key] { return makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key); },
            job);
        const JobResult result = co_await std::move(run);
        // An entry that was not there counts as removed, so removing twice succeeds.
        if (result.outcome == Outcome::Done || result.outcome == Outcome::NotFound) {
            co_return;
        }
        if (result.outcome != Outcome::NoService) {
            throw SecureStoreException(QStringLiteral("Cannot delete from the keychain: ") +
                                       result.error);
        }
        switchToMemoryOnly(result.error);
    }
    m_memory.remove(key);
}
