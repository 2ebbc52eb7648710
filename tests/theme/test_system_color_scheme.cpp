/*
 * Checks how the desktop's colour preference is read, first the decoding of a portal value and
 * then the wait for the desktop's answer. Decoding is a table of values against an optional
 * brightness, where an empty optional means no usable answer. The wait runs against a private
 * D-Bus daemon, which must be up and named in the environment before the platform scheme is
 * created.
 */
#include "theme/system_color_scheme.h"

#include <QTest>

#ifdef PELORAND_HAS_DBUS
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#endif

using Answer = std::optional<Brightness>;
Q_DECLARE_METATYPE(Answer)

class TestSystemColorScheme final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Answer>("expected");
        QTest::newRow("prefers dark") << QVariant(1u) << Answer(Brightness::dark);
        QTest::newRow("prefers light") << QVariant(2u) << Answer(Brightness::light);
        QTest::newRow("no preference") << QVariant(0u) << Answer();
        QTest::newRow("unknown number") << QVariant(7u) << Answer();
        // Text is refused even though QVariant could convert "1" to the number that means dark.
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << Answer();
        QTest::newRow("nothing") << QVariant() << Answer();
#ifdef PELORAND_HAS_DBUS
        // Read wraps the value in variants.
        QTest::newRow("inside two variants")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
            << Answer(Brightness::dark);
        QTest::newRow("variant of text")
            << QVariant::fromValue(QDBusVariant(QStringLiteral("dark"))) << Answer();
#endif
    }

    void portalValue()
    {
        QFETCH(QVariant, value);
        QTEST(brightnessFromPortalValue(value), "expected");
    }

    // A desktop bus where nothing serves the portal answers the reading at once with an error;
    // the start-up's wait for the desktop's answer ends on that answer, long before its timeout.
    void platformWaitEndsOnTheAnswer()
    {
#ifndef PELORAND_HAS_DBUS
        QSKIP("built without D-Bus");
#else
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            QSKIP("no dbus-daemon on this machine");
        }
        // A bus of this test's own, which starts no services.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The socket lies in the temporary directory, and the open policy lets the test's
        // connection talk to the bus without further rules.
        config.write("<busconfig><type>session</type><listen>unix:dir=" + dir.path().toUtf8() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>");
        // Closing flushes the buffered text, so the daemon reads a complete file.
        config.close();
        QProcess bus;
        // Without forking the daemon stays this process's child, so the kill below reaches it; its
        // address comes back on standard output.
        bus.start(daemon, {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                           QStringLiteral("--config-file=") + config.fileName()});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        // A session bus connection takes its address from this variable when it opens, so it is
        // set before the scheme exists.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());

        bool known = false;
        {
            const std::unique_ptr<SystemColorScheme> scheme = SystemColorScheme::createPlatform();
            const auto wait = [&]() -> QCoro::Task<> {
                // An hour is far beyond the few seconds QTRY_VERIFY allows, so the flag can only
                // be set in time by the answer.
                co_await scheme->waitUntilKnown(std::chrono::hours(1));
                known = true;
            };
            // The coroutine uses the lambda's captures after it suspends, so the lambda is a named
            // object that outlives the task.
            QCoro::Task<> waiting = wait();
            QTRY_VERIFY(known);
        }
        bus.kill();
        bus.waitForFinished();
#endif
    }
};

QTEST_MAIN(TestSystemColorScheme)
#include "test_system_color_scheme.moc"
