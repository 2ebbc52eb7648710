/*
 * Exercises the widget that lays a cover button over a thread title when the title starts with a
 * spoiler prefix. Each test builds a fresh fixture, in which a title sits inside the mask and the
 * mask inside a click-counting card, then changes title, rules, enabled flag or size and reads
 * back covered state, cover visibility and geometry. Clicks go through real event delivery, so the
 * counter shows what gets past the cover.
 */
#include "widgets/thread/thread_title_blur_mask.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands for the card: counts the clicks that reach it.
class ClickCounter final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

struct MaskFixture {
    // Members initialize in declaration order: the mask takes both the title and the card's
    // address, so it must stay last.
    ClickCounter card;
    QWidget* title = new QWidget;
    ThreadTitleBlurMask* mask = new ThreadTitleBlurMask(title, &card);

    explicit MaskFixture(const QString& text, bool enabled = true)
    {
        mask->setTitle(text);
        mask->setEnabledMask(enabled);
        mask->setGeometry(0, 0, 320, 48);
        // The card has no layout, so the mask is sized by hand to fill it. Showing the card
        // matters because isVisible() is false while an ancestor is hidden.
        card.resize(320, 48);
        card.show();
    }

    QAbstractButton* cover() const
    {
        return mask->findChild<QAbstractButton*>(u"thread-title-mask-cover"_s);
    }

    // A missing cover counts as not shown, so uncovered titles need no cover button to exist.
    bool coverShown() const { return cover() && cover()->isVisible(); }
};

} // namespace

class TestThreadTitleBlurMask final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversSpoilerTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("covered");
        QTest::newRow("spoiler") << u"[剧透]结局"_s << true << true;
        // Leading whitespace, here U+3000, does not stop the prefix from matching, while the rows
        // below show that position and bracket form do.
        QTest::newRow("after an ideographic space") << u"\u3000[剧透]结局"_s << true << true;
        QTest::newRow("mask off") << u"[剧透]结局"_s << false << false;
        QTest::newRow("full-width brackets") << u"【剧透】结局"_s << true << false;
        QTest::newRow("prefix later in the title") << u"结局[剧透]"_s << true << false;
    }
    void coversSpoilerTitles()
    {
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QFETCH(bool, covered);
        MaskFixture f(title, enabled);
        QCOMPARE(f.mask->isCovered(), covered);
        QCOMPARE(f.coverShown(), covered);
        if (covered) {
            QCOMPARE(f.cover()->geometry(), f.mask->rect());
            QCOMPARE(f.cover()->accessibleName(), u"显示剧透内容"_s);
        }
    }

    void labelComesFromTheRule()
    {
        MaskFixture f(u"<雷>新番"_s);
        QVERIFY(!f.mask->isCovered());
        // A rule pairs a list of prefixes with a label, and the label ends up between 显示 and 内容 in
        // the cover's accessible name. Setting rules re-evaluates the current title without
        // another setTitle().
        f.mask->setRules({{{u"<雷>"_s}, u"雷区"_s}});
        QVERIFY(f.coverShown());
        QCOMPARE(f.cover()->accessibleName(), u"显示雷区内容"_s);
    }

    void tapRevealsWithoutReachingTheCard()
    {
        MaskFixture f(u"[剧透]结局"_s);
        // A mouse press that the cover ignored would travel up its parents and raise the count.
        QTest::mouseClick(f.cover(), Qt::LeftButton);
        QVERIFY(f.mask->isRevealed());
        QVERIFY(!f.coverShown());
        QCOMPARE(f.card.presses, 0);

        // Later taps on the title reach the card.
        QTest::mouseClick(f.title, Qt::LeftButton);
        QCOMPARE(f.card.presses, 1);
    }

    void changesCoverAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("covered");
        QTest::newRow("same title keeps it revealed") << "same title" << false;
        QTest::newRow("new title") << "new title" << true;
        QTest::newRow("mask off and on") << "mask off and on" << true;
    }
    void changesCoverAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, covered);
        MaskFixture f(u"[剧透]结局"_s);
        // Every row starts from a revealed title, so a cover seen afterwards comes from the change
        // alone.
        f.mask->reveal();
        QVERIFY(!f.coverShown());
        if (change == u"same title"_s) {
            f.mask->setTitle(u"[剧透]结局"_s);
        } else if (change == u"new title"_s) {
            f.mask->setTitle(u"[剧透]第二季"_s);
        } else {
            f.mask->setEnabledMask(false);
            QVERIFY(!f.coverShown());
            f.mask->setEnabledMask(true);
        }
        QCOMPARE(f.mask->isRevealed(), !covered);
        QCOMPARE(f.coverShown(), covered);
    }

    void followsTheChildSize()
    {
        MaskFixture f(u"[剧透]结局"_s);
        // Both the title and the cover must shrink from 320x48 with the mask.
        f.mask->resize(200, 24);
        QCOMPARE(f.title->geometry(), QRect(0, 0, 200, 24));
        QCOMPARE(f.cover()->geometry(), QRect(0, 0, 200, 24));
    }
};

QTEST_MAIN(TestThreadTitleBlurMask)
#include "test_thread_title_blur_mask.moc"
