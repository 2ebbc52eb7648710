/*
 * Checks how ComposerLinkTypeCodec::decodeHref splits an optional href into an address and a link
 * type. Qt Test calls decodeHref_data to fill a table, then runs decodeHref for its rows. Columns
 * are fetched by name and type, so both slots must change together.
 */
#include "models/composer/composer_link_type_codec.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ComposerLinkNodeType)

class TestComposerLinkTypeCodec final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodeHref_data()
    {
        QTest::addColumn<std::optional<QString>>("href");
        QTest::addColumn<QString>("address");
        QTest::addColumn<ComposerLinkNodeType>("type");
        // The rows are built from this text, so the card link rows hold only while it equals the
        // marker the codec looks for.
        const QString marker = u"#__pelorand_card_link__"_s;
        QTest::newRow("none") << std::optional<QString>() << QString()
                              << ComposerLinkNodeType::link;
        QTest::newRow("blanks") << std::optional(u"  \t "_s) << QString()
                                << ComposerLinkNodeType::link;
        QTest::newRow("plain") << std::optional(u" https://a/b "_s) << u"https://a/b"_s
                               << ComposerLinkNodeType::link;
        // Both copies must go; removing just one would leave the other in the address.
        QTest::newRow("marker twice") << std::optional(QString(u"https://a/b"_s + marker + marker))
                                      << u"https://a/b"_s << ComposerLinkNodeType::cardLink;
        // Blanks after the marker do not hide it, yet the blank before it stays in the address,
        // unlike the trimmed plain row.
        QTest::newRow("blanks after the marker")
            << std::optional(QString(u"https://a/b "_s + marker + u"  "_s)) << u"https://a/b "_s
            << ComposerLinkNodeType::cardLink;
        // A marker followed by other text is ordinary address text.
        QTest::newRow("marker in the middle")
            << std::optional(QString(marker + u"x"_s)) << QString(marker + u"x"_s)
            << ComposerLinkNodeType::link;
        QTest::newRow("only the marker")
            << std::optional(marker) << QString() << ComposerLinkNodeType::cardLink;
    }

    void decodeHref()
    {
        QFETCH(std::optional<QString>, href);
        QFETCH(QString, address);
        QFETCH(ComposerLinkNodeType, type);
        const auto [decoded, decodedType] = ComposerLinkTypeCodec::decodeHref(href);
        QCOMPARE(decoded, address);
        QCOMPARE(decodedType, type);
    }
};

QTEST_GUILESS_MAIN(TestComposerLinkTypeCodec)
#include "test_composer_link_type_codec.moc"
