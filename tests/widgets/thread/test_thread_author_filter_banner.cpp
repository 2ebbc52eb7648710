/*
 * Gives the banner a label with a direction override, a paragraph separator and an escape
 * character, and checks the single line it shows.
 */
#include "widgets/thread/thread_author_filter_banner.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestThreadAuthorFilterBanner final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void authorNameIsOneLineThatCannotReorder()
    {
        ThreadAuthorFilterBanner banner;
        // The override and the escape vanish without a trace, while the separator becomes a space.
        banner.setLabel(u"楼主 甲\u202e乙\u2029丙\u001b"_s);
        QCOMPARE(banner.text(), u"当前仅看：楼主 甲乙 丙"_s);
    }
};

QTEST_MAIN(TestThreadAuthorFilterBanner)
#include "test_thread_author_filter_banner.moc"
