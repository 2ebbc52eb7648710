#include "theme/pelorand_theme_context.h"
#include "widgets/navigation/messages_nav_badge_icon.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTest>

namespace {

int pixelsOf(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == color.rgb()) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class TestMessagesNavBadgeIcon final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutBadges()
    {
        MessagesNavBadgeIcon icon(false, {});
        QVERIFY(icon.pillRects().isEmpty());
        const ColorScheme scheme = PelorandThemeContext::colorScheme(&icon);
        const QImage image = icon.grab().toImage();
        QCOMPARE(pixelsOf(image, scheme.error), 0);
        QVERIFY(pixelsOf(image, scheme.onSurfaceVariant) > 0);
        QCOMPARE(icon.objectName(), QStringLiteral("messages-nav-badge-icon"));
    }

    void withBadges()
    {
        MessagesNavBadgeIcon icon(true, {{UnreadMessageBadgeKind::privateMessage, 5},
                                         {UnreadMessageBadgeKind::reply, 100}});
        QCOMPARE(icon.objectName(), QStringLiteral("messages-nav-badge-icon-selected"));
        const QList<QRectF> pills = icon.pillRects();
        QCOMPARE(pills.size(), 2);
        // At the icon's top right beside the envelope, the second below the first, inside the
        // widget.
        const QRectF box = icon.iconRect();
        QVERIFY(pills[0].top() < box.top());
        QVERIFY(pills[0].left() > icon.glyphRect().right());
        QVERIFY(pills[1].top() >= pills[0].bottom());
        QVERIFY(pills[1].right() > box.right());
        QVERIFY(QRectF(icon.rect()).contains(pills[1]));
        QVERIFY(pills[1].width() > pills[0].width());
        // One pill starts right beside the envelope.
        const MessagesNavBadgeIcon one(false, {{UnreadMessageBadgeKind::follow, 1}});
        QCOMPARE(one.pillRects().constFirst().left(), one.glyphRect().right() + 1);

        const ColorScheme scheme = PelorandThemeContext::colorScheme(&icon);
        const QImage image = icon.grab().toImage();
        QVERIFY(pixelsOf(image, scheme.error) > 20);
        QVERIFY(pixelsOf(image, scheme.tertiary) > 20);
        QVERIFY(pixelsOf(image, scheme.onSecondaryContainer) > 0);

        icon.setBadges({});
        QVERIFY(icon.pillRects().isEmpty());
    }

    void manyBadgesStayInside()
    {
        MessagesNavBadgeIcon icon(false, {{UnreadMessageBadgeKind::privateMessage, 999},
                                          {UnreadMessageBadgeKind::reply, 999},
                                          {UnreadMessageBadgeKind::light, 999},
                                          {UnreadMessageBadgeKind::follow, 999}});
        for (const QRectF& pill : icon.pillRects()) {
            QVERIFY(QRectF(icon.rect()).contains(pill));
        }
    }

    // However many badges and whatever their counts, no pill covers the envelope and every pill
    // stays inside the widget; up to four short counts, each is written whole where no other
    // pill lies.
    void badgesLeaveTheEnvelopeFree_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<bool>("readable");
        QTest::newRow("one") << QList<int>{3} << true;
        QTest::newRow("two") << QList<int>{2, 5} << true;
        QTest::newRow("two, one wide") << QList<int>{5, 100} << true;
        QTest::newRow("four") << QList<int>{2, 5, 3, 1} << true;
        QTest::newRow("four wide") << QList<int>{999, 999, 999, 999} << false;
    }

    void badgesLeaveTheEnvelopeFree()
    {
        QFETCH(QList<int>, counts);
        QFETCH(bool, readable);
        const QList<UnreadMessageBadgeKind> kinds{
            UnreadMessageBadgeKind::privateMessage, UnreadMessageBadgeKind::reply,
            UnreadMessageBadgeKind::light, UnreadMessageBadgeKind::follow};
        QList<UnreadMessageBadgeEntry> badges;
        for (qsizetype i = 0; i < counts.size(); ++i) {
            badges.append({kinds.at(i), counts.at(i)});
        }
        const MessagesNavBadgeIcon icon(false, badges);
        const QList<QRectF> pills = icon.pillRects();
        const QList<QRectF> written = icon.countRects();
        QCOMPARE(pills.size(), counts.size());
        const QFontMetricsF metrics(icon.pillFont());
        for (qsizetype i = 0; i < pills.size(); ++i) {
            QVERIFY2(!pills.at(i).intersects(icon.glyphRect()), qPrintable(QString::number(i)));
            QVERIFY(QRectF(icon.rect()).contains(pills.at(i)));
            if (!readable) {
                continue;
            }
            QVERIFY(written.at(i).width() >=
                    metrics.horizontalAdvance(MessagesNavBadgeIcon::countText(counts.at(i))));
            for (qsizetype j = i + 1; j < pills.size(); ++j) {
                QVERIFY(!written.at(i).intersects(pills.at(j)));
            }
        }
    }

    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }

    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MessagesNavBadgeIcon::countText(count), text);
    }
};

QTEST_MAIN(TestMessagesNavBadgeIcon)
#include "test_messages_nav_badge_icon.moc"
