/*
 * Builds mention cards and their folding sections from hand-made data, without a server or
 * services, and inspects the resulting child widgets. lightWith() supplies the light cards' data
 * and labelText() reads labels by object name, while reply cards are filled in where they are
 * needed. Cases that depend on layout, visibility or painting size and show the widget first,
 * because a child of an unshown window is never visible and its geometry is not settled. Results
 * that may settle later are polled with the QTRY macros.
 */
#include "theme/app_theme.h"
#include "theme/pelorand_semantic_colors.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"
#include "widgets/mention/mention_expandable_html_section.h"
#include "widgets/mention/mention_expandable_text_section.h"
#include "widgets/mention/mention_light_card.h"
#include "widgets/mention/mention_reply_card.h"
#include "widgets/post/rich_text_block.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The light count is fixed at 9 whatever the number of operators, so a test can tell the two
// apart. The operators are named 用户0, 用户1 and so on, and an empty quote gives a card without a
// quote section.
MentionLight lightWith(int operators, const QString& quote)
{
    MentionLight light;
    light.id = 1;
    light.lightNum = 9;
    light.title = u"帖子"_s;
    for (int i = 0; i < operators; ++i) {
        Operator op;
        op.username = u"用户%1"_s.arg(i);
        light.operators.append(op);
    }
    light.post.content = u"内容"_s;
    light.post.quoteInfo = quote;
    return light;
}

// A missing label reads as an empty string, so comparing with a non-empty text also proves that
// the label exists.
QString labelText(QWidget* root, const QString& name)
{
    auto* label = root->findChild<ClampedLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

class TestMentionCards final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lightCardNamesWhoLit()
    {
        MentionLightCard card(lightWith(4, {}), nullptr, nullptr);
        // Four operators give three avatars, while the text names the first and still counts all
        // 4.
        QCOMPARE(card.avatarCount(), 3);
        QCOMPARE(labelText(&card, u"mention-light-operators"_s), u"用户0 等 4 人"_s);
        QVERIFY(!card.quote());
        QVERIFY(!card.findChild<QWidget*>(u"mention-unavailable-banner"_s));
    }

    void lightCountTakesThePrimaryOfTheThemeShown()
    {
        MentionLightCard card(lightWith(1, {}), nullptr, nullptr);
        auto* count = card.findChild<QLabel*>(u"mention-light-count-text"_s);
        QVERIFY(count);
        const QString light = PelorandThemeContext::colorScheme(&card).primary.name();
        QVERIFY(count->text().contains(light));
        card.show();
        const auto dark =
            std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), Brightness::dark));
        // Were both themes to share one primary colour, the wait below would succeed without the
        // label ever being updated.
        QVERIFY(dark->colorScheme.primary.name() != light);
        PelorandThemeContext::setTheme(&card, dark);
        QTRY_VERIFY(count->text().contains(dark->colorScheme.primary.name()));
        // The number stands between tags in the label's rich text. It is lightNum, since this
        // light has a single operator.
        QVERIFY(count->text().contains(u">9<"_s));
    }

    void quoteCollapsesAbove90Characters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("collapses");
        // 90 is the last length shown in full and 91 the first that folds.
        QTest::newRow("90") << 90 << false;
        QTest::newRow("91") << 91 << true;
    }

    void quoteCollapsesAbove90Characters()
    {
        QFETCH(int, length);
        QFETCH(bool, collapses);
        // The bold tags add 7 characters, so the 90 case is 97 long as markup and must still not
        // collapse: the limit applies to the text without its tags.
        MentionLightCard card(lightWith(1, u"[b]"_s + u"字"_s.repeated(length) + u"[/b]"_s),
                              nullptr, nullptr);
        card.resize(400, 600);
        // The isVisible() checks below need a shown card.
        card.show();
        QVERIFY(card.quote());
        QCOMPARE(card.quote()->collapses(), collapses);
        if (collapses) {
            QWidget* window = card.findChild<QWidget*>(u"mention-quote-collapsed"_s);
            QVERIFY(window);
            QCOMPARE(window->height(), MentionExpandableHtmlSection::kCollapsedHeight);
            // Expanding hides the clipped window and brings up the collapse control, so the two
            // are not on screen together.
            card.quote()->setExpanded(true);
            QVERIFY(!window->isVisible());
            QVERIFY(card.quote()->findChild<QWidget*>(u"mention-quote-collapse"_s)->isVisible());
        }
    }

    // Links in a quote take the mention link colour, not the primary colour of post links.
    void quoteLinksTakeTheMentionLinkColour()
    {
        // The doubled backslashes leave the escapes for the angle brackets as plain characters in
        // the string. An anchor appears only if the card decodes them before reading the HTML.
        MentionLightCard card(
            lightWith(1, u"\\u003Ca href=\"https://x.test/\"\\u003E链接\\u003C/a\\u003E"_s),
            nullptr, nullptr);
        card.resize(400, 600);
        card.show();
        QVERIFY(card.quote());
        const QColor expected = PelorandThemeContext::semanticColors(&card).mentionLink;
        // Without this difference, a link painted in the primary colour would pass as well.
        QVERIFY(expected != PelorandThemeContext::colorScheme(&card).primary);
        QColor found;
        // Each attempt renders the card with grab() and then walks blocks and fragments until it
        // meets an anchor. Its colour is left in found, and returning false makes the macro try
        // again.
        QTRY_VERIFY([&] {
            card.grab();
            for (RichTextBlock* block : card.quote()->findChildren<RichTextBlock*>()) {
                for (QTextBlock text = block->document()->begin(); text.isValid();
                     text = text.next()) {
                    for (auto it = text.begin(); !it.atEnd(); ++it) {
                        if (it.fragment().charFormat().isAnchor()) {
                            found = it.fragment().charFormat().foreground().color();
                            return true;
                        }
                    }
                }
            }
            return false;
        }());
        QCOMPARE(found, expected);
    }

    void unavailableQuoteSaysWhy()
    {
        MentionLight light = lightWith(1, u"引用"_s);
        // Both auditStatus and isHide are set, yet the banner gives a single reason, the pending
        // review. The quote has text of its own, but its deletion replaces it with a notice and
        // quote() stays null.
        light.post.auditStatus = 1;
        light.post.isHide = 1;
        light.post.quoteIsDeleted = 1;
        MentionLightCard card(light, nullptr, nullptr);
        QCOMPARE(labelText(&card, u"mention-unavailable-text"_s), u"该回复 卡审核"_s);
        QCOMPARE(labelText(&card, u"mention-quote-unavailable"_s), u"该引用 已删除"_s);
        QVERIFY(!card.quote());
    }

    void replyCardBannerAndBadge_data()
    {
        QTest::addColumn<std::optional<qint64>>("audit");
        QTest::addColumn<bool>("banner");
        // For a reply, 0 means held and brings the banner, so a missing status must not be read as
        // 0: the empty optional shows none.
        QTest::newRow("passed review") << std::optional<qint64>(1) << false;
        QTest::newRow("held") << std::optional<qint64>(0) << true;
        QTest::newRow("no status") << std::optional<qint64>() << false;
    }

    void replyCardBannerAndBadge()
    {
        QFETCH(std::optional<qint64>, audit);
        QFETCH(bool, banner);
        MentionReply reply;
        reply.id = 5;
        reply.username = u"回复者"_s;
        reply.postContent = u"回复"_s;
        reply.auditStatus = audit;
        // The surrounding blanks must not cost the reply its badge.
        reply.threader = u" 楼主 "_s;
        MentionReplyCard card(reply, nullptr);
        QCOMPARE(bool(card.findChild<QWidget*>(u"mention-unavailable-banner"_s)), banner);
        QVERIFY(card.findChild<QWidget*>(u"mention-threader-badge"_s));
        QVERIFY(!card.pictures());
    }

    // The thread starter's badge stands beside the replier's name, also on a wide card; a
    // name too long for the row is cut short and the badge still shows.
    void threaderBadgeFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short name") << u"回复者"_s;
        // 8 characters repeated 12 times make 96, too many for a card 700 wide.
        QTest::newRow("long name") << u"名字很长的回复者"_s.repeated(12);
    }

    void threaderBadgeFollowsTheName()
    {
        QFETCH(QString, name);
        MentionReply reply;
        reply.id = 6;
        reply.username = name;
        reply.postContent = u"回复"_s;
        reply.threader = u"楼主"_s;
        MentionReplyCard card(reply, nullptr);
        card.resize(700, 300);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* label = card.findChild<ClampedLabel*>(u"mention-reply-name"_s);
        auto* badge = card.findChild<QWidget*>(u"mention-threader-badge"_s);
        QVERIFY(label && badge);
        QTRY_VERIFY(badge->isVisible() && badge->width() > 0);
        // Both edges are mapped to card coordinates before they are compared, as the widgets may
        // have different parents. A name ending at 100 allows a badge start from 100 to 112.
        const int nameEnd = label->mapTo(&card, QPoint(label->width(), 0)).x();
        const int badgeStart = badge->mapTo(&card, QPoint(0, 0)).x();
        QVERIFY2(badgeStart >= nameEnd && badgeStart - nameEnd <= 12,
                 qPrintable(u"name ends at %1, badge starts at %2"_s.arg(nameEnd).arg(badgeStart)));
        // The badge's right edge must lie inside the card too, which fails if a long name pushes
        // it out.
        QVERIFY(badge->mapTo(&card, QPoint(badge->width(), 0)).x() <= card.width());
        // The name is no wider than its text.
        QVERIFY(label->width() <= label->sizeHint().width());
    }

    void longTextFoldsAndTheActionToggles()
    {
        // 7 characters repeated 80 times make 560, far more than fits folded at a width of 300.
        MentionExpandableTextSection section(u"很长的一句话。"_s.repeated(80), 4,
                                             TextRole::bodyLarge, 1.5,
                                             MentionExpandableTextStyle::textLink);
        section.resize(300, 400);
        section.show();
        // Overflow is known once the text has been laid out, and the action is fetched after that
        // because a text that fits has none.
        QTRY_VERIFY(section.overflows());
        QWidget* toggle = section.action();
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(section.isExpanded());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!section.isExpanded());

        MentionExpandableTextSection shortText(u"短"_s, 4, TextRole::bodyLarge, 1.5,
                                               MentionExpandableTextStyle::fade);
        shortText.resize(300, 200);
        shortText.show();
        // Lets pending layout events run first. Otherwise the negative checks could pass merely
        // because nothing had been measured yet.
        QTest::qWait(0);
        QVERIFY(!shortText.overflows());
        QVERIFY(!shortText.action());
    }
};

QTEST_MAIN(TestMentionCards)
#include "test_mention_cards.moc"
