#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Attributes = QMap<QString, QString>;

Json parsed(const char* text)
{
    return json::parse(QByteArrayView(text));
}

} // namespace

class TestEmbedData final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diceFromJson_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("lenient numbers")
            << u"{\"count\":\"3\",\"faces\":6.9}"_s << u"{\"version\":1,\"count\":3,\"faces\":6}"_s;
        QTest::newRow("clamped") << u"{\"count\":0,\"faces\":5000,\"version\":-2}"_s
                                 << u"{\"version\":1,\"count\":1,\"faces\":1000}"_s;
        QTest::newRow("results text")
            << u"{\"count\":2,\"results\":\" 2 , 4 ,x\",\"sum\":\"6\"}"_s
            << u"{\"version\":1,\"count\":2,\"faces\":6,\"results\":[2,4],\"sum\":6}"_s;
        QTest::newRow("empty list")
            << u"{\"results\":[]}"_s << u"{\"version\":1,\"count\":1,\"faces\":6}"_s;
        QTest::newRow("defaults") << u"[]"_s << u"{\"version\":1,\"count\":1,\"faces\":6}"_s;
    }

    void diceFromJson()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        const auto dice = PelorandDiceEmbedData::fromJson(json::parse(input.toUtf8()));
        QCOMPARE(json::dumpToString(dice.toJson()), output);
    }

    void diceFromProtocol_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("error");
        QTest::newRow("unrolled") << Attributes{{u"count"_s, u"2"_s},
                                                {u"faces"_s, u"6"_s},
                                                {u"results"_s, u" "_s},
                                                {u"sum"_s, QString()}}
                                  << u"<dice version=\"1\" count=\"2\" faces=\"6\"></dice>"_s
                                  << QString();
        QTest::newRow("rolled")
            << Attributes{{u"version"_s, u"3"_s},
                          {u"count"_s, u"50"_s},
                          {u"faces"_s, u"1"_s},
                          {u"results"_s, u"3,5,x"_s},
                          {u"sum"_s, u"8"_s}}
            << u"<dice version=\"3\" count=\"20\" faces=\"2\" results=\"3,5\" sum=\"8\"></dice>"_s
            << QString();
        QTest::newRow("incomplete") << Attributes{{u"count"_s, u"2"_s}} << QString()
                                    << u"Dice protocol attributes are incomplete."_s;
        QTest::newRow("bad results")
            << Attributes{{u"count"_s, u"2"_s}, {u"faces"_s, u"6"_s}, {u"results"_s, u"a,b"_s}}
            << QString() << u"Dice protocol results are malformed."_s;
        QTest::newRow("bad sum") << Attributes{{u"count"_s, u"2"_s},
                                               {u"faces"_s, u"6"_s},
                                               {u"sum"_s, u"x"_s}}
                                 << QString() << u"Dice protocol sum is malformed."_s;
    }

    void diceFromProtocol()
    {
        QFETCH(Attributes, attributes);
        QFETCH(QString, tag);
        QFETCH(QString, error);
        const auto dice = PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
        QCOMPARE(dice.has_value(), error.isEmpty());
        if (dice) {
            QCOMPARE(dice->toProtocolString(), tag);
            return;
        }
        try {
            PelorandDiceEmbedData::fromProtocolAttributes(attributes);
            QFAIL("expected a format error");
        } catch (const PelorandDiceEmbedData::FormatException& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void diceRolledResults_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("faces");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<int>("sum");
        QTest::addColumn<bool>("rolled");
        QTest::newRow("valid") << 2 << 6 << QList<int>{3, 5} << 8 << true;
        QTest::newRow("wrong sum") << 2 << 6 << QList<int>{3, 5} << 9 << false;
        QTest::newRow("out of range") << 2 << 6 << QList<int>{0, 6} << 6 << false;
        QTest::newRow("too few") << 3 << 6 << QList<int>{3, 5} << 8 << false;
    }

    void diceRolledResults()
    {
        QFETCH(int, count);
        QFETCH(int, faces);
        QFETCH(QList<int>, results);
        QFETCH(int, sum);
        QFETCH(bool, rolled);
        const PelorandDiceEmbedData dice(count, faces, results, sum);
        QCOMPARE(dice.hasRolledResults(), rolled);
        QCOMPARE(dice.notation(), QString::number(count) + u"d"_s + QString::number(faces));
    }

    void cardLinkNormalises()
    {
        const PelorandCardLinkEmbedData link{u"  "_s, u" https://vizu.test/a "_s, QString()};
        QVERIFY(link.hasContent());
        QCOMPARE(link.normalizedTitle(), u"https://vizu.test/a"_s);
        QCOMPARE(link.normalizedTarget(), u"_blank"_s);
        QVERIFY(!PelorandCardLinkEmbedData({u"t"_s, u"   "_s, u"_self"_s}).hasContent());

        const auto read = PelorandCardLinkEmbedData::fromJson(parsed("{\"href\":5}"));
        QCOMPARE(read, (PelorandCardLinkEmbedData{QString(), u"5"_s, u"_blank"_s}));
        QCOMPARE(json::dumpToString(read.toJson()),
                 u"{\"title\":\"\",\"href\":\"5\",\"target\":\"_blank\"}"_s);
    }
};

QTEST_GUILESS_MAIN(TestEmbedData)
#include "test_embed_data.moc"
