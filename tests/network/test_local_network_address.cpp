/*
 * Tests isLocalNetworkHost, which tells whether a host belongs to the local machine or a private
 * network. One table passes URLs through QUrl first, so the function sees the host as Qt
 * normalises it; the other hands over raw host text. Rows come in pairs around range edges, so
 * that a range made too wide or too narrow fails.
 */
#include "network/local_network_address.h"

#include <QTest>
#include <QUrl>

class TestLocalNetworkAddress final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");

        // IPv4 ranges, at their edges.
        QTest::newRow("loopback") << "http://127.0.0.1:1/a.png" << true;
        QTest::newRow("loopback, end of range") << "http://127.255.255.254/" << true;
        QTest::newRow("unspecified") << "http://0.0.0.0/" << true;
        QTest::newRow("this network") << "http://0.1.2.3/" << true;
        QTest::newRow("link-local metadata") << "http://169.254.169.254/latest/" << true;
        QTest::newRow("private 10") << "http://10.0.0.1/" << true;
        QTest::newRow("private 172.16") << "http://172.16.0.1/" << true;
        QTest::newRow("private 172.31") << "http://172.31.255.255/" << true;
        QTest::newRow("private 192.168") << "https://192.168.1.1/" << true;
        QTest::newRow("public below 172.16") << "http://172.15.255.255/" << false;
        QTest::newRow("public above 172.31") << "http://172.32.0.1/" << false;
        QTest::newRow("public next to link-local") << "http://169.255.0.1/" << false;
        QTest::newRow("public next to loopback") << "http://128.0.0.1/" << false;
        QTest::newRow("public 11") << "http://11.0.0.1/" << false;
        QTest::newRow("public 193.168") << "http://193.168.0.1/" << false;
        QTest::newRow("public") << "http://93.184.216.34/" << false;

        // Other spellings of IPv4 that Qt reads as addresses.
        QTest::newRow("decimal") << "http://2130706433/" << true;
        QTest::newRow("hexadecimal") << "http://0x7f000001/" << true;
        QTest::newRow("hexadecimal parts") << "http://0x7F.0.0.1/" << true;
        QTest::newRow("octal") << "http://0177.0.0.1/" << true;
        QTest::newRow("octal whole") << "http://017700000001/" << true;
        QTest::newRow("short form") << "http://127.1/" << true;
        // With three parts the last one fills two bytes: 0xa9fe is 169 and 254, so the whole is
        // 169.254.169.254.
        QTest::newRow("short hexadecimal") << "http://0xa9.0xfe.0xa9fe/" << true;
        QTest::newRow("bare zero") << "http://0/" << true;
        QTest::newRow("leading zeros") << "http://127.0.0.01/" << true;
        QTest::newRow("percent-encoded") << "http://%31%32%37.0.0.1/" << true;
        QTest::newRow("trailing dot") << "http://127.0.0.1./" << true;
        QTest::newRow("decimal public") << "http://1572395042/" << false;

        // IPv6.
        QTest::newRow("v6 loopback") << "http://[::1]/" << true;
        QTest::newRow("v6 loopback long") << "http://[0:0:0:0:0:0:0:1]/" << true;
        QTest::newRow("v6 unspecified") << "http://[::]/" << true;
        QTest::newRow("v6 link-local") << "http://[fe80::1]/" << true;
        // A percent sign must itself be encoded in a URL, so %25eth0 means the scope eth0.
        QTest::newRow("v6 link-local with scope") << "http://[fe80::1%25eth0]/" << true;
        // fe80::/10 fixes only the first ten bits, so the range reaches up to febf.
        QTest::newRow("v6 link-local end") << "http://[febf::1]/" << true;
        QTest::newRow("v6 site-local") << "http://[fec0::1]/" << true;
        QTest::newRow("v6 unique local fc") << "http://[fc00::1]/" << true;
        // fc00::/7 covers both fc and fd; the capitals check that case does not matter.
        QTest::newRow("v6 unique local fd") << "http://[FD12:3456::1]/" << true;
        QTest::newRow("v6 mapped loopback") << "http://[::ffff:127.0.0.1]/" << true;
        QTest::newRow("v6 mapped in hex") << "http://[::ffff:7f00:1]/" << true;
        QTest::newRow("v6 mapped link-local") << "http://[::ffff:169.254.169.254]/" << true;
        QTest::newRow("v6 compatible loopback") << "http://[::127.0.0.1]/" << true;
        // The 64:ff9b::/96 prefix carries an IPv4 address in its last 32 bits, and that inner
        // address decides the answer.
        QTest::newRow("v6 NAT64 private") << "http://[64:ff9b::10.0.0.1]/" << true;
        QTest::newRow("v6 mapped public") << "http://[::ffff:93.184.216.34]/" << false;
        QTest::newRow("v6 public") << "http://[2606:2800:220:1::1]/" << false;
        QTest::newRow("v6 below unique local") << "http://[fbff::1]/" << false;
        QTest::newRow("v6 multicast is not fe80") << "http://[ff02::1]/" << false;

        // Names.
        QTest::newRow("localhost") << "http://localhost/" << true;
        QTest::newRow("localhost in capitals, trailing dot") << "http://LOCALHOST./" << true;
        QTest::newRow("under localhost") << "http://a.b.localhost:8080/" << true;
        QTest::newRow("forum host") << "http://pic.vizu.test/a.png" << false;
        QTest::newRow("public name") << "https://img.example.com/a.png" << false;
        // Only a whole label counts: "localhost" must be the last label of the name, not merely
        // its last letters.
        QTest::newRow("name ending like localhost") << "http://mylocalhost/" << false;
        QTest::newRow("name starting with localhost") << "http://localhost.example.com/" << false;
        QTest::newRow("name made of digits and letters")
            << "http://127.0.0.1.example.com/" << false;
        QTest::newRow("no host") << "file:///etc/hosts" << false;
    }

    void hosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, local);
        const QUrl parsed(url);
        // An invalid QUrl has an empty host, which counts as not local, so without this check a
        // mistyped URL could pass a row that expects false.
        QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
        QCOMPARE(isLocalNetworkHost(parsed.host()), local);
    }

    // No QUrl stands in between here, so the function itself must understand numeric forms,
    // brackets and surrounding spaces.
    void hostTextAsWritten_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("decimal") << "2130706433" << true;
        QTest::newRow("hexadecimal") << "0x7f000001" << true;
        QTest::newRow("bracketed v6") << "[::1]" << true;
        QTest::newRow("spaces around") << " 10.1.2.3 " << true;
        QTest::newRow("empty") << "" << false;
        // Nothing is left once the dots are taken away, so this has to end like the empty host.
        QTest::newRow("only dots") << "..." << false;
        QTest::newRow("public") << "8.8.8.8" << false;
    }

    void hostTextAsWritten()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(isLocalNetworkHost(host), local);
    }
};

QTEST_GUILESS_MAIN(TestLocalNetworkAddress)
#include "test_local_network_address.moc"
