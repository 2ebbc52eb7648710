/*
 * Checks that one closing media tag, [图片], [多图] or [视频], is cut from the end of a text and that
 * other text comes back as it was.
 */
#include "utils/remove_string_tag_suffix.h"

#include <QTest>

class TestRemoveStringTagSuffix final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void removeSuffixTag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("image") << QStringLiteral("看这个[图片]") << QStringLiteral("看这个");
        QTest::newRow("images") << QStringLiteral("合集[多图]") << QStringLiteral("合集");
        QTest::newRow("video") << QStringLiteral("录像[视频]") << QStringLiteral("录像");
        // One call takes one tag: [视频] goes, and [多图] stays although it now ends the text.
        QTest::newRow("only one tag")
            << QStringLiteral("合集[多图][视频]") << QStringLiteral("合集[多图]");
        // The tag must touch the very end; a single blank behind it keeps everything.
        QTest::newRow("blank after tag")
            << QStringLiteral("看这个[图片] ") << QStringLiteral("看这个[图片] ");
        QTest::newRow("tag in the middle")
            << QStringLiteral("[图片]看这个") << QStringLiteral("[图片]看这个");
        QTest::newRow("no trimming") << QStringLiteral(" 看 [视频]") << QStringLiteral(" 看 ");
        // Qt treats a null and an empty QString as equal, so either passes here.
        QTest::newRow("tag alone") << QStringLiteral("[视频]") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void removeSuffixTag()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(RemoveStringTagSuffix::removeSuffixTag(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestRemoveStringTagSuffix)
#include "test_remove_string_tag_suffix.moc"
