/*
 * Checks the author header of a floor by reading back its children, found by object name. For most
 * tests a _data slot fills a table, and the slot of the same name runs once per row: it puts the
 * row into a FloorMeta, builds a fresh AuthorInfoWidget from it and compares a text, a tooltip or
 * the signals that a tap sends. Texts that come from the server are tried blank, padded and with
 * control characters.
 */
#include "utils/app_context.h"
#include "widgets/thread/author_info_widget.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The creation time is fixed so that the tables can spell out the expected text. The server's time
// text and the location stay at their defaults until a test sets them.
FloorMeta meta(const QString& puid, const QString& euid, PostClient client = PostClient::pc)
{
    FloorMeta value;
    value.author.puname = u"观众甲"_s;
    value.author.puid = puid;
    value.author.euid = euid;
    value.createdAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    value.client = client;
    return value;
}

} // namespace

class TestAuthorInfoWidget final : public QObject {
    Q_OBJECT

private:
    // Shared by the tests and left empty: no service is registered in it.
    AppContext m_context;

private Q_SLOTS:
    void timeText_data()
    {
        // The server's text is added in brackets when it holds at least one Han character;
        // otherwise the absolute time stands alone. Digits, punctuation, blanks and kana do not
        // count.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative time in Han")
            << u" 3小时前 "_s << u"2024-05-06 07:08:09 (3小时前)"_s;
        QTest::newRow("bare date") << u"2024-05-06"_s << u"2024-05-06 07:08:09"_s;
        QTest::newRow("digits and punctuation") << u"07:08"_s << u"2024-05-06 07:08:09"_s;
        QTest::newRow("blank") << u"   "_s << u"2024-05-06 07:08:09"_s;
        // U+4E00 and U+9FFF are the ends of the range.
        QTest::newRow("first of the range") << u"\u4E00"_s << u"2024-05-06 07:08:09 (\u4E00)"_s;
        QTest::newRow("kana is not Han") << u"\u3042"_s << u"2024-05-06 07:08:09"_s;
        // The bell and the two direction controls vanish, while the line separator becomes a plain
        // space, so the label stays on one line and reads in its normal order.
        QTest::newRow("controls, separators and overrides")
            << u"3\u0007小时\u2028前\u202e\u2067"_s << u"2024-05-06 07:08:09 (3小时 前)"_s;
    }
    void timeText()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        FloorMeta value = meta(u"12345678"_s, {});
        value.createdAtFormat = server;
        AuthorInfoWidget header(m_context, value, false, true);
        QCOMPARE(header.findChild<QLabel*>(u"author-time"_s)->text(), expected);
    }

    void location_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        // U+3000 is the ideographic space; it has to be trimmed like an ordinary one.
        QTest::newRow("blank") << u" \u3000 "_s << QString();
        QTest::newRow("padded") << u" 上海 "_s << u"IP:上海"_s;
    }
    void location()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        FloorMeta value = meta(u"12345678"_s, {});
        value.location = location;
        AuthorInfoWidget header(m_context, value, false, true);
        auto* label = header.findChild<QLabel*>(u"author-location"_s);
        // A missing label and an empty one pass alike, so the header is free to leave the label
        // out.
        QCOMPARE(label ? label->text() : QString(), expected);
    }

    void badges()
    {
        FloorMeta value = meta(u"12345678"_s, {});
        value.author.adminsInfo = u"版主"_s;
        // The third argument marks the author as the thread's starter, the fourth asks for the
        // client icon. The admin badge depends on adminsInfo instead, which the plain header below
        // leaves unset.
        AuthorInfoWidget starter(m_context, value, true, true);
        QCOMPARE(starter.findChild<QWidget*>(u"author-admin-badge"_s)->accessibleName(), u"版主"_s);
        QCOMPARE(starter.findChild<QWidget*>(u"author-starter-badge"_s)->accessibleName(),
                 u"楼主"_s);
        AuthorInfoWidget plain(m_context, meta(u"12345678"_s, {}), false, true);
        QVERIFY(!plain.findChild<QWidget*>(u"author-admin-badge"_s));
        QVERIFY(!plain.findChild<QWidget*>(u"author-starter-badge"_s));
    }

    void tapsAskForTheHomeOfThePreferredIdentity_data()
    {
        QTest::addColumn<QString>("puid");
        QTest::addColumn<QString>("euid");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        // When both ids are present the euid wins, whichever of name or avatar is tapped.
        QTest::newRow("euid first, from the name")
            << u"12345678"_s << u"1234567890123"_s << u"author-name"_s << u"euid:1234567890123"_s;
        QTest::newRow("puid alone, from the avatar")
            << u"12345678"_s << QString() << u"author-avatar"_s << u"puid:12345678"_s;
        // A puid of one space counts as no identity, so the tap must not ask for a home page.
        QTest::newRow("no identity: nothing")
            << u" "_s << QString() << u"author-avatar"_s << QString();
    }
    void tapsAskForTheHomeOfThePreferredIdentity()
    {
        QFETCH(QString, puid);
        QFETCH(QString, euid);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        AuthorInfoWidget header(m_context, meta(puid, euid), false, true);
        header.resize(400, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QStringList asked;
        connect(&header, &AuthorInfoWidget::userHomeRequested, this,
                [&asked](const AuthorIdentity& identity) { asked.append(identity.toString()); });
        QTest::mouseClick(header.findChild<QWidget*>(target), Qt::LeftButton);
        // An empty expectation means that no signal came at all; a signal with an empty identity
        // would leave one entry in the list and fail.
        QCOMPARE(asked, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void clientIcon_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("pc") << int(PostClient::pc) << true << u"PC 客户端"_s;
        QTest::newRow("iphone") << int(PostClient::iphone) << true << u"iPhone 客户端"_s;
        // An unknown client has no tooltip even though the icon is asked for. The next row is the
        // reverse: a known client whose icon is not wanted.
        QTest::newRow("unknown") << int(PostClient::unknown) << true << QString();
        QTest::newRow("not asked for") << int(PostClient::android) << false << QString();
    }
    void clientIcon()
    {
        QFETCH(int, client);
        QFETCH(bool, show);
        QFETCH(QString, tooltip);
        AuthorInfoWidget header(
            m_context, meta(u"12345678"_s, {}, PostClient(PostClient::Value(client))), false, show);
        auto* box = header.findChild<QWidget*>(u"author-client-icon"_s);
        // No icon and an icon without a tooltip pass alike.
        QCOMPARE(box ? box->toolTip() : QString(), tooltip);
    }
};

QTEST_MAIN(TestAuthorInfoWidget)
#include "test_author_info_widget.moc"
