#include "platform/keychain_secure_store.h"

#include "platform/chunked_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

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
    default:
        return false;
    }
}

QCoro::Task<JobResult> runJob(QKeychain::Job& job)
{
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

template <typename JobType>
std::unique_ptr<JobType> makeJob(const QString& service, const QString& key)
{
    auto job = std::make_unique<JobType>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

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
    if (m_memoryOnly) {
        return;
    }
    m_memoryOnly = true;
    qDebug().noquote() << QStringLiteral("No keychain service answers (%1); the login is kept in "
                                         "memory for this run only.")
                              .arg(reason);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString& key)
{
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
        auto run = runJob(*job);
        const JobResult result = co_await std::move(run);
        switch (result.outcome) {
        case Outcome::Done:
            co_return job->textData();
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
    const auto found = m_memory.constFind(key);
    co_return found == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> KeychainSecureStore::write(const QString& key, const QString& value)
{
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
        job->setTextData(value);
        auto run = runJob(*job);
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
    m_memory.insert(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(const QString& key)
{
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
        auto run = runJob(*job);
        const JobResult result = co_await std::move(run);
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
