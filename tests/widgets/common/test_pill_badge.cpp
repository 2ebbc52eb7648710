/*
 * Checks what PillBadge reports about itself, its size hint and accessible name, without showing a
 * widget. Badges built from different Look values are measured against one another or against
 * fixed heights. The tests share no state and can run in any order.
 */
#include "theme/app_icons.h"
#include "widgets/common/pill_badge.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPillBadge final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizeFollowsTheContent()
    {
        PillBadge::Look plain;
        PillBadge text(u"楼主"_s, plain);
        PillBadge::Look withIcon = plain;
        withIcon.glyph = appIcons::chatOutline;
        PillBadge icon(u"楼主"_s, withIcon);
        // The icon and its gap come on top of the same text and padding.
        QCOMPARE(icon.sizeHint().width() - text.sizeHint().width(),
                 withIcon.iconSize + withIcon.iconGap);
        // Only a lower bound, because the height of the text depends on the platform's font.
        QVERIFY(text.sizeHint().height() >= 2 * plain.paddingY);

        PillBadge longer(u"楼主楼主"_s, plain);
        QVERIFY(longer.sizeHint().width() > text.sizeHint().width());
    }

    void heightRules()
    {
        PillBadge::Look fixed;
        fixed.fixedHeight = 26;
        QCOMPARE(PillBadge(u"x"_s, fixed).sizeHint().height(), 26);

        PillBadge::Look tall;
        // Without padding, one line of text should stay below 32, so the result comes from
        // minHeight.
        tall.paddingY = 0;
        tall.minHeight = 32;
        QCOMPARE(PillBadge(u"x"_s, tall).sizeHint().height(), 32);
    }

    void newTextIsReadAloud()
    {
        PillBadge badge(u"#1"_s, {});
        QCOMPARE(badge.accessibleName(), u"#1"_s);
        // Must be read before setText(), as it stands for the width of the short text.
        const int narrow = badge.sizeHint().width();
        badge.setText(u"#1024"_s);
        QCOMPARE(badge.text(), u"#1024"_s);
        QCOMPARE(badge.accessibleName(), u"#1024"_s);
        QVERIFY(badge.sizeHint().width() > narrow);
    }
};

QTEST_MAIN(TestPillBadge)
#include "test_pill_badge.moc"
