/*
 * Exercises the navigation icon that carries unread-count pills: its layout, painted colours,
 * count text, tooltips and the order of the badge kinds. Most tests build the icon directly from a
 * flag and a list of kind and count entries, then read its rectangles back or grab it into an
 * image to look at pixels. The tooltip test puts two icons inside a destination button instead,
 * because the button answers the hover lookup.
 */
#include "theme/pelorand_theme_context.h"
#include "widgets/navigation/messages_nav_badge_icon.h"
#include "widgets/navigation/navigation_destination_button.h"

#include <QImage>
#include <QTest>

namespace {

using Kind = UnreadMessageBadgeKind;

// Compares through rgb(), which ignores alpha. Antialiased edge pixels blended with another colour
// don't match, so the caller asks for more than zero and not for an exact number.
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

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestMessagesNavBadgeIcon final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutBadges()
    {
        MessagesNavBadgeIcon icon(false, {});
        QVERIFY(icon.pillRects().isEmpty());
        QVERIFY(icon.pillAreaRect().isEmpty());
        // The icon alone, centred in the box.
        QCOMPARE(icon.iconRect().center(), icon.boxRect().center());
        const ColorScheme scheme = PelorandThemeContext::colorScheme(&icon);
        const QImage image = icon.grab().toImage();
        QVERIFY(pixelsOf(image, scheme.onSurfaceVariant) > 0);
        QCOMPARE(icon.objectName(), QStringLiteral("messages-nav-badge-icon"));
    }

    // The box, the pill area, each pill's box, name and colour, for one to four single-digit
    // counts.
    void geometryAndColours_data()
    {
        QTest::addColumn<QList<Kind>>("kinds");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<QList<QRectF>>("pills");
        // One and two badges share an area, as the second pill goes below the first: 3 + 13 high +
        // a gap of 2 puts it at y 18. The right edge stays at 33 + 15 = 48, the widget's full
        // width.
        QTest::newRow("one") << QList<Kind>{Kind::reply} << QRectF(26, 3, 22, 35)
                             << QList<QRectF>{{33, 3, 15, 13}};
        QTest::newRow("two") << QList<Kind>{Kind::privateMessage, Kind::light}
                             << QRectF(26, 3, 22, 35)
                             << QList<QRectF>{{33, 3, 15, 13}, {33, 18, 15, 13}};
        // From three badges on there is a second column: 16 + 15 + a gap of 2 gives x 33. The
        // third pill sits at the right of the lower row, leaving the lower left free; only a
        // fourth fills both rows from left to right.
        QTest::newRow("three") << QList<Kind>{Kind::privateMessage, Kind::reply, Kind::follow}
                               << QRectF(8, 0, 40, 38)
                               << QList<QRectF>{{16, 0, 15, 13}, {33, 0, 15, 13}, {33, 15, 15, 13}};
        QTest::newRow("four")
            << QList<Kind>{Kind::privateMessage, Kind::reply, Kind::light, Kind::follow}
            << QRectF(8, 0, 40, 38)
            << QList<QRectF>{{16, 0, 15, 13}, {33, 0, 15, 13}, {16, 15, 15, 13}, {33, 15, 15, 13}};
    }

    void geometryAndColours()
    {
        QFETCH(QList<Kind>, kinds);
        QFETCH(QRectF, area);
        QFETCH(QList<QRectF>, pills);
        QList<UnreadMessageBadgeEntry> badges;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            // Counts run from 1 in list order, so each pill has a different digit and a swapped
            // pair would fail the text check below.
            badges.append({kinds.at(i), int(i) + 1});
        }
        MessagesNavBadgeIcon icon(true, badges);
        QCOMPARE(icon.size(), QSize(48, 42));
        QCOMPARE(icon.boxRect(), QRectF(3, 4, 42, 34));
        // The icon at the box's bottom left.
        QCOMPARE(icon.iconRect(), QRectF(3, 14, 24, 24));
        QCOMPARE(icon.pillAreaRect(), area);
        QCOMPARE(icon.pillRects(), pills);

        const QMap<Kind, QColor> colours{{Kind::light, QColor(0xEF6C00)},
                                         {Kind::follow, QColor(0x1976D2)},
                                         {Kind::reply, QColor(0xD32F2F)},
                                         {Kind::privateMessage, QColor(0x6B7280)}};
        const QImage image = icon.grab().toImage();
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const MessagesNavBadgePill* pill = icon.findChild<MessagesNavBadgePill*>(
                QStringLiteral("messages-nav-badge-") + unreadMessageBadgeKindName(kinds.at(i)));
            // findChild gives null when no pill has this name; the check leaves the test before
            // the pointer is used.
            QVERIFY(pill);
            QCOMPARE(pill->text(), QString::number(i + 1));
            // Samples near the left end at mid-height, to hit the pill's fill and not its digit.
            // For the pill at (33, 3, 15, 13) that is (36, 9). Widget coordinates serve as image
            // coordinates only at a device pixel ratio of 1.
            const QPoint inside(int(pills.at(i).left()) + 3, int(pills.at(i).center().y()));
            QCOMPARE(image.pixelColor(inside).rgb(), colours.value(kinds.at(i)).rgb());
        }
    }

    void countsChangeInPlace()
    {
        MessagesNavBadgeIcon icon(false, {{Kind::light, 5}});
        const QSize size = icon.size();
        icon.setBadges({{Kind::light, 150}, {Kind::follow, 7}});
        QCOMPARE(icon.size(), size);
        QCOMPARE(icon.pills().size(), 2);
        QCOMPARE(icon.pills().at(0)->text(), QStringLiteral("99+"));
        // A wide count makes its pill wider than the least width; both stay inside the widget.
        QVERIFY(icon.pillRects().at(0).width() > MessagesNavBadgePill::kMinWidth);
        for (const QRectF& pill : icon.pillRects()) {
            QVERIFY(QRectF(icon.rect()).contains(pill));
        }
        icon.setBadges({});
        QVERIFY(icon.pills().isEmpty());
        // Checked without returning to the event loop, so the old pills must be gone from the icon
        // at once; a child merely waiting for deleteLater would still be found.
        QVERIFY(!icon.findChild<MessagesNavBadgePill*>());
    }

    // Each pill names what it counts in a tooltip, shown by the destination that holds the
    // icon (the pills let the pointer through to it).
    void pillsNameWhatTheyCount()
    {
        auto* icon = new MessagesNavBadgeIcon(
            false,
            {{Kind::privateMessage, 2}, {Kind::reply, 12}, {Kind::light, 5}, {Kind::follow, 1}});
        auto* selected = new MessagesNavBadgeIcon(true, {});
        NavigationDestinationButton button(NavigationDestinationButton::Placement::rail,
                                           QStringLiteral("消息"), icon, selected);
        button.show();
        selected->hide();
        // Same order as the badges passed in, since pills are matched to these by index.
        const QStringList expected{QStringLiteral("2 个未读私信会话"),
                                   QStringLiteral("12 条新回复和提及"),
                                   QStringLiteral("5 条新点亮"), QStringLiteral("1 位新粉丝")};
        QCOMPARE(icon->pills().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const MessagesNavBadgePill* pill = icon->pills().at(i);
            QCOMPARE(pill->toolTip(), expected.at(i));
            // mapTo needs the button to be an ancestor of the pill, so this also relies on the
            // button having taken the icon in.
            const QPoint centre = pill->mapTo(&button, pill->rect().center());
            QCOMPARE(button.toolTipAt(centre), expected.at(i));
        }
        // A point in the bottom left corner, away from the pills, has no tooltip.
        QCOMPARE(button.toolTipAt(QPoint(1, button.height() - 2)), QString());
    }

    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1";
        // 99 is the last count shown in full; 100 is the first to be cut to "99+".
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }

    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MessagesNavBadgeIcon::countText(count), text);
    }

    void kindOrderAndText()
    {
        const QList<Kind> order{Kind::light, Kind::follow, Kind::reply, Kind::privateMessage};
        const QStringList texts{QStringLiteral("UnreadMessageBadgeKind.light"),
                                QStringLiteral("UnreadMessageBadgeKind.follow"),
                                QStringLiteral("UnreadMessageBadgeKind.reply"),
                                QStringLiteral("UnreadMessageBadgeKind.privateMessage")};
        for (qsizetype i = 0; i < order.size(); ++i) {
            // Pins the numeric values 0 to 3, so reordering the enum fails here even if the texts
            // still match.
            QCOMPARE(int(order.at(i)), int(i));
            QCOMPARE(unreadMessageBadgeKindText(order.at(i)), texts.at(i));
        }
    }
};

QTEST_MAIN(TestMessagesNavBadgeIcon)
#include "test_messages_nav_badge_icon.moc"
