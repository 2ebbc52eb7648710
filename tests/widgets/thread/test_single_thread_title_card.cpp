/*
 * Checks the thread title card through its child widgets, its tapped signal and its height: which
 * marks lead the title, when a spoiler title is covered, what a click does and how forum text is
 * cleaned. The tests start from one sample row and change only the fields they are about. Where
 * positions, clicks or the mask matter, the card is sized and shown first; pure height and length
 * checks use cards that are not shown. Children are found by object name, so renaming one in the
 * widget breaks the lookup here.
 */
#include "utils/single_line_text.h"
#include "widgets/thread/single_thread_title_card.h"
#include "widgets/thread/thread_title_blur_mask.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The spoiler tests compare their puids with the 123 set here. The default title has no [剧透] tag,
// so a test that needs a covered title passes its own.
SingleThreadTitle sampleRow(const QString& title = u"今晚的演出谁去了"_s)
{
    SingleThreadTitle row;
    row.tid = 4201;
    row.title = title;
    row.userName = u"观众甲"_s;
    row.time = u"3小时前"_s;
    row.recommends = 12;
    row.replys = 34;
    row.puid = 123;
    return row;
}

// The card gets the height it asks for at 480 pixels, and showing it makes the positions and
// visibility of its children meaningful. The caller owns the card; pointers from findChild die
// with it.
std::unique_ptr<SingleThreadTitleCard> shownCard(const SingleThreadTitle& row, bool essence = false,
                                                 std::optional<QString> puid = std::nullopt)
{
    auto card = std::make_unique<SingleThreadTitleCard>(row, essence, puid);
    card->resize(480, card->heightForWidth(480));
    card->show();
    return card;
}

// leadingMarks looks for these names only, so a new leading mark must be added here or the test
// will not notice it. The order of the list does not matter, because the marks found are sorted by
// position.
const QStringList kLeadNames{u"thread-pin-icon"_s, u"thread-badge-essence"_s,
                             u"thread-badge-video"_s, u"thread-badge-vote"_s};

} // namespace

class TestSingleThreadTitleCard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leadingMarks_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("essence");
        QTest::addColumn<QString>("threadType");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("pinned video") << true << false << "video"
                                      << QStringList{u"thread-pin-icon"_s, u"thread-badge-video"_s};
        QTest::newRow("video on the essence board")
            << false << true << "video"
            << QStringList{u"thread-badge-essence"_s, u"thread-badge-video"_s};
        QTest::newRow("pinned vote on the essence board")
            << true << true << "vote"
            << QStringList{u"thread-pin-icon"_s, u"thread-badge-essence"_s, u"thread-badge-vote"_s};
        QTest::newRow("vote") << false << false << "vote" << QStringList{u"thread-badge-vote"_s};
        // An empty type leaves the row's threadType as sampleRow made it, while "image" is a type
        // that is set but has no leading mark.
        QTest::newRow("no thread type") << false << false << "" << QStringList{};
        QTest::newRow("another thread type") << false << false << "image" << QStringList{};
    }
    void leadingMarks()
    {
        QFETCH(bool, pinned);
        QFETCH(bool, essence);
        QFETCH(QString, threadType);
        QFETCH(QStringList, order);
        SingleThreadTitle row = sampleRow();
        if (pinned) {
            row.isPinned = true;
        }
        if (!threadType.isEmpty()) {
            row.threadType = threadType;
        }
        auto card = shownCard(row, essence);

        QList<QWidget*> marks;
        for (const QString& name : kLeadNames) {
            if (auto* mark = card->findChild<QWidget*>(name)) {
                marks.append(mark);
            }
        }
        // Sorting by x turns the layout into a list of names that can be compared with the
        // expected order. x() is relative to the parent, so this relies on the marks sharing one.
        std::sort(marks.begin(), marks.end(),
                  [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        QStringList shown;
        for (QWidget* mark : marks) {
            shown.append(mark->objectName());
        }
        QCOMPARE(shown, order);
        // The title follows the marks on the same row.
        auto* text = card->findChild<QWidget*>(u"thread-title-text"_s);
        QVERIFY(text);
        // Marks and title may sit in different nested parents, so both are mapped to the card's
        // coordinates before they are compared.
        const int titleStart = text->mapTo(card.get(), QPoint(0, 0)).x();
        for (QWidget* mark : marks) {
            QVERIFY(mark->mapTo(card.get(), QPoint(mark->width(), 0)).x() < titleStart);
            QVERIFY(mark->mapTo(card.get(), QPoint(0, mark->height())).y() <=
                    text->mapTo(card.get(), QPoint(0, text->height())).y());
        }
    }

    void gifBadgeOnlyForOne_data()
    {
        QTest::addColumn<int>("isGif");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        // A plain non-zero test would pass for 1 but fail here, since 2 must not give a badge.
        QTest::newRow("2") << 2 << false;
    }
    void gifBadgeOnlyForOne()
    {
        QFETCH(int, isGif);
        QFETCH(bool, shown);
        SingleThreadTitle row = sampleRow();
        row.isGif = isGif;
        auto card = shownCard(row);
        auto* badge = card->findChild<QWidget*>(u"thread-badge-gif"_s);
        // For 0 and 2 the badge must not exist at all; a hidden one would fail.
        QCOMPARE(badge != nullptr, shown);
        if (badge) {
            QVERIFY(badge->isVisible());
            // Below the title.
            QVERIFY(badge->y() >= card->titleMask()->geometry().bottom());
        }
    }

    void spoilerMaskSparesOwnThreads_data()
    {
        QTest::addColumn<std::optional<QString>>("currentPuid");
        QTest::addColumn<bool>("masked");
        QTest::newRow("signed out") << std::optional<QString>() << true;
        // The row's puid is 123, so spaces around the id must be ignored. The next row, 1234,
        // catches a match on the prefix alone, and a blank puid must count as nobody's.
        QTest::newRow("own, with spaces") << std::optional<QString>(u" 123 "_s) << false;
        QTest::newRow("someone else") << std::optional<QString>(u"1234"_s) << true;
        QTest::newRow("blank puid") << std::optional<QString>(u"  "_s) << true;
    }
    void spoilerMaskSparesOwnThreads()
    {
        QFETCH(std::optional<QString>, currentPuid);
        QFETCH(bool, masked);
        auto card = shownCard(sampleRow(u"[剧透]结局"_s), false, currentPuid);
        QCOMPARE(card->titleMask()->isCovered(), masked);
        // For a spoiler title the ownership check and the mask must be exact opposites.
        QCOMPARE(SingleThreadTitleCard::isOwnThread(card->thread(), currentPuid), !masked);
    }

    void signingInUncoversOwnSpoiler()
    {
        auto card = shownCard(sampleRow(u"[剧透]结局"_s));
        QVERIFY(card->titleMask()->isCovered());
        // The mask has to follow the user on a card that already exists: 123 is the row's author
        // and uncovers the title, and nullopt, meaning signed out, covers it again.
        card->setCurrentUserPuid(u"123"_s);
        QVERIFY(!card->titleMask()->isCovered());
        card->setCurrentUserPuid(std::nullopt);
        QVERIFY(card->titleMask()->isCovered());
    }

    void wholeCardTaps()
    {
        auto card = shownCard(sampleRow());
        QSignalSpy taps(card.get(), &SingleThreadTitleCard::tapped);
        // The first click lands 4 pixels inside the top right corner, away from the title. The
        // second is sent straight to the title's widget, and it must still end as a tap on the
        // card.
        QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() - 4, 4));
        QTest::mouseClick(card->findChild<QWidget*>(u"thread-title-text"_s), Qt::LeftButton);
        QCOMPARE(taps.size(), 2);
    }

    void maskedTitleTapOnlyReveals()
    {
        auto card = shownCard(sampleRow(u"[剧透]结局"_s));
        QSignalSpy taps(card.get(), &SingleThreadTitleCard::tapped);
        auto* cover = card->titleMask()->findChild<QAbstractButton*>(u"thread-title-mask-cover"_s);
        // The cover keeps the first click to itself, so the count stays at 0 and the title is
        // revealed. Only the next click, on the title, reaches the card and makes it 1.
        QTest::mouseClick(cover, Qt::LeftButton);
        QCOMPARE(taps.size(), 0);
        QVERIFY(card->titleMask()->isRevealed());
        QTest::mouseClick(card->findChild<QWidget*>(u"thread-title-text"_s), Qt::LeftButton);
        QCOMPARE(taps.size(), 1);
    }

    // An override mark can neither reverse the title nor slip a spoiler past the mask; control
    // characters do not show as boxes; a huge title is cut before layout.
    void forumTextsAreMadeSafe()
    {
        // The override in front must go, or the title would not begin with its [剧透] tag. The
        // control character and the newline together leave a single space.
        SingleThreadTitle row = sampleRow(u"\u202e[剧透]结局\u0007\n完"_s);
        // The _s literal carries its own length, so the embedded NUL becomes part of the name
        // instead of ending it.
        row.userName = u"观众\u0000甲"_s;
        auto card = shownCard(row);
        QCOMPARE(card->findChild<QWidget*>(u"thread-title-text"_s)->accessibleName(),
                 u"[剧透]结局 完"_s);
        QCOMPARE(card->accessibleName(), u"[剧透]结局 完"_s);
        QVERIFY(card->titleMask()->isCovered());

        // The title has 1 << 20, that is 1048576, characters. What remains is the limit plus one
        // further character.
        const SingleThreadTitleCard huge(sampleRow(u"雨"_s.repeated(1 << 20)), false, {});
        QCOMPARE(huge.accessibleName().size(), text::kSingleLineMaxLength + 1);
        const SingleThreadTitleCard threeLines(sampleRow(u"雨"_s.repeated(400)), false, {});
        // Both titles are far too long for the card at 360 pixels, so equal heights show that the
        // title stops adding lines.
        QCOMPARE(huge.heightForWidth(360), threeLines.heightForWidth(360));
    }

    void longAuthorWrapsLongTimeDoesNot()
    {
        SingleThreadTitle longAuthor = sampleRow();
        // The name is 13 characters repeated 6 times, 78 in all, too long for one line at 360
        // pixels. The extra line shows as a greater height than the base row's, whereas the long
        // time must leave the height unchanged.
        longAuthor.userName = u"一位名字非常非常长的老观众"_s.repeated(6);
        SingleThreadTitle longTime = sampleRow();
        longTime.time = u"2024年12月31日 23:59:59 发布于某个遥远的地方"_s;
        const int base = SingleThreadTitleCard(sampleRow(), false, {}).heightForWidth(360);
        QVERIFY(SingleThreadTitleCard(longAuthor, false, {}).heightForWidth(360) > base);
        QCOMPARE(SingleThreadTitleCard(longTime, false, {}).heightForWidth(360), base);
    }
};

QTEST_MAIN(TestSingleThreadTitleCard)
#include "test_single_thread_title_card.moc"
