/*
 * Starts the built pelorand_fake_forum binary as a child process and judges it from outside, by
 * its port file, HTTP answers, exit code and stderr. One test takes the full path: wait for the
 * port file, use that port as an HTTP proxy, fetch the front page, terminate, then read the log.
 * The other passes an impossible port and expects a refusal. Both are skipped when the binary is
 * absent.
 */
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Resolved against the directory of the test binary, so the working directory does not matter.
QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../tools/fake-forum/pelorand_fake_forum"));
}

} // namespace

// Runs the demo program the way a demo script does.
class TestFakeForumProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void servesDemoForumAndStopsOnTerm()
    {
        const QString program = programPath();
        if (!QFile::exists(program)) {
            QSKIP("pelorand_fake_forum is not built");
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString portFile = dir.filePath(QStringLiteral("port"));

        // Declared after the directory, so an early return destroys and thereby kills the process
        // before its port file is removed.
        QProcess process;
        process.start(program, {QStringLiteral("--port-file"), portFile, QStringLiteral("--domain"),
                                QStringLiteral("example.test")});
        // The demo forum builds its pictures before it listens; under a sanitizer on a busy
        // machine that alone can take seconds, so the bound only catches a program that never
        // starts.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile), 60000);
        QFile file(portFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool ok = false;
        const quint16 port = file.readAll().trimmed().toUShort(&ok);
        QVERIFY(ok && port != 0);

        QNetworkAccessManager network;
        // With the forum as proxy, the made-up host name needs no lookup.
        network.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
        QNetworkRequest request(QUrl(QStringLiteral("http://bbs.example.test/")));
        // The log check at the end looks for this value, which must not appear there.
        request.setRawHeader("Cookie", "auth=very-secret-value");
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy replied(reply.get(), &QNetworkReply::finished);
        QVERIFY(replied.wait(kTryHangGuardMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("演示论坛")));

        // The spy exists before the signal is sent, so a quick exit is not missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.terminate();
        QVERIFY(finished.wait(kTryHangGuardMs));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QByteArray log = process.readAllStandardError();
        QVERIFY2(log.contains("GET bbs.example.test /\n"), log.constData());
        QVERIFY(!log.contains("very-secret-value"));
    }

    void rejectsBadPort()
    {
        const QString program = programPath();
        if (!QFile::exists(program)) {
            QSKIP("pelorand_fake_forum is not built");
        }
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        // 70000 is above 65535, the largest 16-bit port, so the program must exit by itself.
        process.start(program, {QStringLiteral("--port"), QStringLiteral("70000")});
        QVERIFY(finished.wait(kTryHangGuardMs));
        QCOMPARE(process.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFakeForumProgram)
#include "support/try_hang_guard.h"
#include "test_fake_forum_program.moc"
