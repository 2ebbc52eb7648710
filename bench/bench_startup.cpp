// Time from process start to the first shown frame of the root window, with empty stores, and
// the resident memory at that point. Run offscreen: QT_QPA_PLATFORM=offscreen.
//
// With --stored-profile, start-up finds a stored login and the profile fetched for it in a
// preferences file, as after a restart, and talks to the fake forum on a thread of its own. It
// also prints how long reading the stored profile took, whether the profile was there at the
// first frame, and which requests reached the forum before that frame.
#include "app/launch_app.h"
#include "app/pelorand_app.h"
#include "auth/auth_cookie_entry.h"
#include "auth/auth_session_manager.h"
#include "platform/in_memory_secure_store.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/fake_user_routes.h"
#include "userdata/current_user_profile_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/settings_preferences_store.h"
#include "utils/first_frame.h"
#include "viewModels/user/current_user_profile_view_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed();
        }
    }
    return "unknown";
}

// The program's preferences file, timing the reads of the stored profile's keys.
class TimedPreferences final : public PreferencesStore {
public:
    explicit TimedPreferences(const QString& path)
        : m_store(path)
    {}

    bool containsKey(const QString& key) const override
    {
        const Timed timed(*this, key);
        return m_store.containsKey(key);
    }
    QStringList keys() const override { return m_store.keys(); }
    QVariant value(const QString& key) const override
    {
        const Timed timed(*this, key);
        return m_store.value(key);
    }
    bool setValue(const QString& key, const QVariant& value) override
    {
        return m_store.setValue(key, value);
    }
    bool remove(const QString& key) override { return m_store.remove(key); }
    bool write(const QList<PreferenceWrite>& writes) override { return m_store.write(writes); }

    qint64 profileReadNs = 0;
    int profileReads = 0;

private:
    struct Timed {
        Timed(const TimedPreferences& owner, const QString& key)
            : owner(owner)
            , counts(key.startsWith(QLatin1String("current_user_profile.")))
        {
            clock.start();
        }
        ~Timed()
        {
            if (counts) {
                auto& self = const_cast<TimedPreferences&>(owner);
                self.profileReadNs += clock.nsecsElapsed();
                ++self.profileReads;
            }
        }
        const TimedPreferences& owner;
        bool counts;
        QElapsedTimer clock;
    };

    SettingsPreferencesStore m_store;
};

// The fake forum on a thread of its own, so that a request reaches it while the UI thread is
// still busy with start-up; it notes when each request arrived.
class ForumThread {
public:
    explicit ForumThread(const QElapsedTimer& clock)
        : m_clock(clock)
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_server = new FakeForumServer;
                m_server->listen();
                m_endpoints = FakeForumFixture::endpointsFor(*m_server);
                FakeSessionRoutes::install(*m_server, m_endpoints);
                registerFakeUserRoutes(*m_server, m_endpoints);
                QObject::connect(
                    m_server, &FakeForumServer::requestReceived, m_server,
                    [this](const FakeHttpRequest& request) {
                        const QMutexLocker lock(&m_mutex);
                        m_arrivals.append({m_clock.elapsed(), request.host + request.path});
                    });
            },
            Qt::BlockingQueuedConnection);
    }

    ~ForumThread()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

    const ForumEndpoints& endpoints() const { return m_endpoints; }

    QList<QPair<qint64, QString>> arrivals() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_arrivals;
    }

private:
    const QElapsedTimer& m_clock;
    QThread m_thread;
    QObject* m_context = [this] {
        auto* context = new QObject;
        context->moveToThread(&m_thread);
        return context;
    }();
    FakeForumServer* m_server = nullptr;
    ForumEndpoints m_endpoints;
    mutable QMutex m_mutex;
    QList<QPair<qint64, QString>> m_arrivals;
};

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const bool storedProfile = app.arguments().contains(QStringLiteral("--stored-profile"));

    LaunchOptions options;
    options.databasePath = dir.filePath(QStringLiteral("pelorand_local.sqlite"));
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };

    std::unique_ptr<ForumThread> forum;
    std::shared_ptr<TimedPreferences> timed;
    qint64 launchStart = 0;
    if (storedProfile) {
        forum = std::make_unique<ForumThread>(clock);
        options.endpoints = forum->endpoints();
        // The login and the profile that the last run stored.
        options.secureStore = std::make_shared<InMemorySecureStore>();
        AuthSessionManager last(options.endpoints, options.secureStore);
        AuthCookieEntry cookie;
        cookie.name = QStringLiteral("u");
        cookie.value = QStringLiteral("24681357|x");
        cookie.domain = options.endpoints.forumDomain;
        QCoro::waitFor(last.saveLoginCookieEntries({cookie}));
        const QString iniPath = dir.filePath(QStringLiteral("preferences.ini"));
        {
            SettingsPreferencesStore written(iniPath);
            CurrentUserProfile profile;
            profile.username = QStringLiteral("演示用户");
            profile.avatarUrl =
                QStringLiteral("http://img.%1/avatars/demo.png").arg(options.endpoints.forumDomain);
            profile.euid = 1234567890123;
            CurrentUserProfileStore(written).save(profile);
            written.flush();
        }
        launchStart = clock.elapsed();
        timed = std::make_shared<TimedPreferences>(iniPath);
        options.preferences = timed;
    } else {
        options.preferences = std::make_shared<InMemoryPreferencesStore>();
    }

    std::unique_ptr<LaunchedApp> launched;
    QCoro::Task<> launch = runLaunch(
        std::move(options),
        [&](std::unique_ptr<LaunchedApp> started) {
            launched = std::move(started);
            launched->window->firstFrame().whenShown(qApp, [&] {
                const qint64 frame = clock.elapsed();
                std::printf("first frame: %lld ms\nresident memory: %s\n",
                            static_cast<long long>(frame), residentMemory().constData());
                if (storedProfile) {
                    std::printf("first frame after the stores were written: %lld ms\n",
                                static_cast<long long>(frame - launchStart));
                    std::printf("stored profile read before the first frame: %d reads, %.3f ms\n",
                                timed->profileReads, double(timed->profileReadNs) / 1e6);
                    const auto* profile =
                        launched->window->context().tryRead<CurrentUserProfileViewModel>();
                    std::printf("stored profile shown at the first frame: %s\n",
                                profile && profile->profile() ? "yes" : "no");
                    int before = 0;
                    for (const auto& [at, what] : forum->arrivals()) {
                        before += at <= frame ? 1 : 0;
                    }
                    std::printf("requests at the forum by the first frame: %d\n", before);
                    // Let the requests that start-up sent after the frame arrive.
                    QTimer::singleShot(1000, qApp, [&forum, frame] {
                        for (const auto& [at, what] : forum->arrivals()) {
                            std::printf("  request %+lld ms from the first frame: %s\n",
                                        static_cast<long long>(at - frame),
                                        what.toUtf8().constData());
                        }
                        QCoreApplication::quit();
                    });
                    return;
                }
                QCoreApplication::quit();
            });
        },
        [](const QString& error) {
            std::fprintf(stderr, "start-up failed: %s\n", error.toUtf8().constData());
            QCoreApplication::exit(1);
        });
    const int status = QApplication::exec();
    launched.reset();
    forum.reset();
    return status;
}
