#include "theme/pelorand_theme_context.h"
#include "widgets/navigation/messages_nav_badge_icon.h"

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
        // Over the icon's top right, side by side, inside the widget.
        const QRectF box = icon.iconRect();
        QVERIFY(pills[0].top() < box.top());
        QVERIFY(pills[0].right() > box.center().x());
        QVERIFY(pills[1].left() > pills[0].right());
        QVERIFY(pills[1].right() > box.right());
        QVERIFY(QRectF(icon.rect()).contains(pills[1]));
        QVERIFY(pills[1].width() > pills[0].width());
        // One pill starts over the icon's top right corner.
        const MessagesNavBadgeIcon one(false, {{UnreadMessageBadgeKind::follow, 1}});
        QCOMPARE(one.pillRects().constFirst().left(), one.iconRect().right() - 8);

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
