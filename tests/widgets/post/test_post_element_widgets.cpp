/*
 * Checks the widgets that dice, card links, collapsible details and pictures of a post become, by
 * reading their texts, geometry and state and by sending them clicks. The dice test and some card
 * tests construct a widget directly. The others go through build(), which parses HTML, turns it
 * into blocks and has a PelorandHtmlWidgetFactory make a shown column of them. Link taps come back
 * through the handler a test sets on its factory, and new picture factors reach built pictures
 * through that factory too. The tests share no members, so each sets up what it needs.
 */
#include "models/post/post_block_builder.h"
#include "utils/html/html_parser.h"
#include "utils/single_line_text.h"
#include "widgets/post/dice_widget.h"
#include "widgets/post/html_card_link_widget.h"
#include "widgets/post/pelorand_details_widget.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_picture.h"
#include "widgets/post/rich_text_block.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The caller owns the returned column and keeps the factory, so it can set a handler beforehand or
// change factors afterwards. The tests declare the factory before the column, which means the
// column is destroyed first.
std::unique_ptr<QWidget> build(const QString& html, PelorandHtmlWidgetFactory& factory,
                               int width = 400)
{
    const auto root = parseHtmlFragment(html);
    std::vector<PostBlock> blocks = PostBlockBuilder(PostTextStyle()).build(*root).blocks;
    std::unique_ptr<QWidget> column(factory.buildColumn(blocks, nullptr));
    // The column gets the full height its blocks need at this width, so nothing is cut off when a
    // test clicks or compares geometry.
    column->resize(width, column->heightForWidth(width));
    column->show();
    return column;
}

// A null pointer or a widget other than a label gives an empty string, because qobject_cast
// accepts null. A child that findChild() does not find thus fails the comparison with a non-empty
// text instead of crashing the test.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    return {};
}

} // namespace

class TestPostElementWidgets final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diceShowsNotationPillsAndSum()
    {
        DiceWidget dice(PelorandDiceEmbedData(3, 6, QList<int>{1, 6, 2}, 9));
        dice.resize(360, dice.heightForWidth(360));
        dice.show();
        QCOMPARE(dice.objectName(), u"dice-widget"_s);
        QCOMPARE(textOf(dice.findChild<QLabel*>(u"dice-notation"_s)), u"3d6"_s);
        QCOMPARE(textOf(dice.findChild<QLabel*>(u"dice-result-0"_s)), u"1"_s);
        QCOMPARE(textOf(dice.findChild<QLabel*>(u"dice-result-1"_s)), u"6"_s);
        QCOMPARE(textOf(dice.findChild<QLabel*>(u"dice-result-2"_s)), u"2"_s);
        // Result labels are numbered from 0, so three rolls end at index 2 and index 3 would be a
        // fourth pill.
        QVERIFY(!dice.findChild<QLabel*>(u"dice-result-3"_s));
        QCOMPARE(textOf(dice.findChild<QLabel*>(u"dice-sum"_s)), u"总和 9"_s);
    }

    void cardLinkWithBlankTitleShowsItsAddressTwiceAndTaps()
    {
        // The title holds only spaces, so the address stands in for it, and the spaces around the
        // address are gone in both texts.
        HtmlCardLinkWidget card(
            PelorandCardLinkEmbedData{u"  "_s, u" https://x.example/a "_s, u"_blank"_s});
        QCOMPARE(card.objectName(), u"html-card-link"_s);
        QCOMPARE(card.titleText(), u"https://x.example/a"_s);
        QCOMPARE(card.addressText(), u"https://x.example/a"_s);
        card.resize(360, card.sizeHint().height());
        card.show();
        QSignalSpy taps(&card, &HtmlCardLinkWidget::tapped);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 20));
        QCOMPARE(taps.size(), 1);
    }

    // A title of thousands of characters is cut before it is elided, and the card stays one
    // line of title over one of address.
    void longCardTitleElides()
    {
        const QString title = u"长"_s.repeated(5'000);
        const QString href = u"https://x.example/"_s + u"p"_s.repeated(5'000);
        HtmlCardLinkWidget card(PelorandCardLinkEmbedData{title, href, u"_blank"_s});
        QVERIFY(card.titleText().startsWith(u"长长长"_s));
        QVERIFY(card.titleText().size() <= text::kSingleLineMaxLength + 1);
        QVERIFY(card.accessibleName().size() <= 501);
        QVERIFY(card.accessibleName().startsWith(u"长长长"_s));
        QVERIFY(card.toolTip().size() <= 501);
        card.resize(360, card.sizeHint().height());
        // resize() is bounded by the widget's minimum and maximum sizes, so this fails if they
        // rule out the hinted height.
        QCOMPARE(card.height(), card.sizeHint().height());
        // grab() renders the card, which runs its painting with the long texts although it was
        // never shown.
        QVERIFY(!card.grab().isNull());
    }

    void cardLinkTitleAndAddressAreOneLineThatCannotReorder()
    {
        // U+202E and U+2067 change the text direction and must vanish without a trace. The null
        // character and the paragraph separator U+2029 together leave one space, and the U+0085
        // line break at the end of the address leaves nothing.
        HtmlCardLinkWidget card(PelorandCardLinkEmbedData{u"卡片\u202e标题\u0000\u2029下一行"_s,
                                                          u"https://x.example/\u2067a\u0085"_s,
                                                          u"_blank"_s});
        QCOMPARE(card.titleText(), u"卡片标题 下一行"_s);
        QCOMPARE(card.addressText(), u"https://x.example/a"_s);
    }

    void cardTapsReachTheLinkHandler()
    {
        PelorandHtmlWidgetFactory factory(0.5, 1.4);
        QStringList tapped;
        factory.setLinkTapHandler([&tapped](const QString& href) { tapped.append(href); });
        // An iframe becomes a card link to its source, and the handler receives that address
        // without the surrounding spaces.
        const auto column = build(u"<iframe src=\" https://v.example/1 \"></iframe>"_s, factory);
        auto* card = column->findChild<HtmlCardLinkWidget*>(u"html-card-link"_s);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 20));
        QCOMPARE(tapped, QStringList{u"https://v.example/1"_s});
    }

    void details_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("summary");
        // "open" is the state right after building, "opens" whether a tap can change it, which
        // takes a body besides the summary.
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("opens");
        QTest::newRow("open attribute")
            << u"<details open=\"\"><summary>标题</summary>正文</details>"_s << u"标题"_s << true
            << true;
        QTest::newRow("closed") << u"<details><summary>标题</summary>正文</details>"_s << u"标题"_s
                                << false << true;
        QTest::newRow("no summary")
            << u"<details><p>正文</p></details>"_s << u"Details"_s << false << true;
        // The open attribute has no effect here: without a body the widget starts closed and stays
        // so.
        QTest::newRow("only a summary cannot open")
            << u"<details open><summary>标题</summary></details>"_s << u"标题"_s << false << false;
    }

    void details()
    {
        QFETCH(QString, html);
        QFETCH(QString, summary);
        QFETCH(bool, open);
        QFETCH(bool, opens);
        PelorandHtmlWidgetFactory factory(0.5, 1.4);
        const auto column = build(html, factory);
        auto* details = column->findChild<PelorandDetailsWidget*>();
        QVERIFY(details);
        QCOMPARE(details->objectName(), u"details--pelorand-details"_s);
        QWidget* header = details->summary();
        QString headerText = textOf(header);
        // A summary from the post is found as rich text inside the header; if there is none, the
        // label text read above stands.
        if (const auto* text = header->findChild<RichTextBlock*>()) {
            headerText = text->document()->toPlainText();
            QTextCursor cursor(text->document());
            // QTextCursor::charFormat() describes the character before the cursor, so position 1
            // reads the format of the first one.
            cursor.setPosition(1);
            QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        }
        QCOMPARE(headerText, summary);
        QCOMPARE(details->isOpen(), open);
        // isVisible() also needs every ancestor to be shown, which build() has done.
        QCOMPARE(details->body()->isVisible(), open);
        QCOMPARE(details->hasBody(), opens);

        // A tap on the header flips it and the height follows over the animation.
        const int closedHeight = details->heightForWidth(details->width());
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(details->width() / 2, 8));
        // The state flips at once, while the height is still on its way.
        QCOMPARE(details->isOpen(), opens ? !open : open);
        if (opens) {
            QVERIFY(details->isAnimating());
            QTRY_VERIFY(!details->isAnimating());
            QTRY_COMPARE(details->height(), details->heightForWidth(details->width()));
            // closedHeight was read before the tap, so in the row that starts open it is the open
            // height and the widget must shrink. In the rows that start closed it must grow.
            QVERIFY(open ? details->height() < closedHeight : details->height() > closedHeight);
            QCOMPARE(details->body()->isVisible(), !open);
        } else {
            QCOMPARE(details->heightForWidth(details->width()), closedHeight);
        }
    }

    // Showing a column shows its blocks before they have their widths: nested open details
    // must not lay their bodies out at the default widget width (and every narrower nesting
    // below it), which cost a hostile post several full layouts of each text.
    void nestedDetailsLayOutTheirTextsOnlyAtTheirOwnWidths()
    {
        PelorandHtmlWidgetFactory factory(0.5, 1.4);
        const auto column = build(u"<details open><summary>a</summary><details open>"
                                  "<summary>b</summary><p>正文</p></details></details>"_s,
                                  factory);
        // Delivers the layout requests still queued from showing the column, so that any needless
        // layout has happened before the widths are checked.
        QCoreApplication::sendPostedEvents();
        RichTextBlock* body = nullptr;
        for (auto* text : column->findChildren<RichTextBlock*>()) {
            if (text->document()->toPlainText() == u"正文"_s) {
                body = text;
            }
        }
        QVERIFY(body);
        QVERIFY(body->knowsHeightFor(body->width()));
        QWidget parent;
        // A child widget that was never laid out is 100 pixels wide, whereas one without a parent
        // would start at 640. The loop therefore tries 100, 96, 92 and so on down to 4, skipping
        // the width the body really has.
        const QWidget defaultSized(&parent);
        for (int width = defaultSized.width(); width > 0; width -= 4) {
            if (width != body->width()) {
                QVERIFY2(!body->knowsHeightFor(width), qPrintable(QString::number(width)));
            }
        }
    }

    void summaryLinksAreFollowedElsewhereTheHeaderToggles_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("onLink");
        QTest::addColumn<QStringList>("followed");
        QTest::addColumn<bool>("open");
        const QString withBody =
            u"<details><summary>先看<a href=\"https://x.example/s\">这里</a>的说明</summary>"
            "正文</details>"_s;
        QTest::newRow("on the link")
            << withBody << true << QStringList{u"https://x.example/s"_s} << false;
        QTest::newRow("beside the link") << withBody << false << QStringList() << true;
        // A link works even in a summary that has nothing to open.
        QTest::newRow("link of a summary without body")
            << u"<details><summary><a href=\"https://x.example/t\">链接</a></summary></details>"_s
            << true << QStringList{u"https://x.example/t"_s} << false;
    }

    void summaryLinksAreFollowedElsewhereTheHeaderToggles()
    {
        QFETCH(QString, html);
        QFETCH(bool, onLink);
        QFETCH(QStringList, followed);
        QFETCH(bool, open);
        PelorandHtmlWidgetFactory factory(0.5, 1.4);
        QStringList tapped;
        factory.setLinkTapHandler([&tapped](const QString& href) { tapped.append(href); });
        const auto column = build(html, factory);
        auto* details = column->findChild<PelorandDetailsWidget*>();
        QVERIFY(details);
        const auto* text = details->summary()->findChild<RichTextBlock*>();
        QVERIFY(text);
        // The first point of the summary's middle line on (or off) its link.
        std::optional<QPoint> target;
        for (int x = 1; x < text->width() && !target; ++x) {
            const QPoint point(x, text->height() / 2);
            // With onLink true this stops at the first point that has a link, with false at the
            // first that has none.
            if (text->linkAt(point).isEmpty() != onLink) {
                // The click is sent to the details widget itself, so the point must be in its
                // coordinates.
                target = text->mapTo(details, point);
            }
        }
        QVERIFY(target);
        QSignalSpy opened(details, &PelorandDetailsWidget::openChanged);
        QTest::mouseClick(details, Qt::LeftButton, {}, *target);
        QCOMPARE(tapped, followed);
        QCOMPARE(details->isOpen(), open);
        // Following a link must not emit openChanged, not even for a state that flips and flips
        // back.
        QCOMPARE(opened.size(), open ? 1 : 0);
    }

    void imagesTakeNewFactorsWithoutRebuilding()
    {
        PelorandHtmlWidgetFactory factory(0.5, 1.4);
        const auto built =
            build(u"<img src=\"tall.png\" width=\"300\" height=\"1200\">"_s, factory, 600);
        const auto* column = qobject_cast<const PostBlockColumn*>(built.get());
        QVERIFY(column);
        PostPicture* image = column->pictureAt(0);
        QVERIFY(image);
        // At width 600 the trigger is 1.4 x 600 = 840, and the height of 1200 exceeds it.
        QVERIFY(image->isShrunk());
        // The notice's frame, narrower than the column, with its strip below the image.
        QVERIFY(image->tapRect().width() < image->rect().width());
        QVERIFY(image->tapRect().bottom() > image->imageRect().bottom());
        // Trigger 1.8 x 600 = 1080 is still below 1200; 3 is clamped to 1.8 by the settings.
        factory.setWidthFactors(0.5, 3);
        QCOMPARE(factory.triggerWidthFactor(), 1.8);
        QVERIFY(image->isShrunk());
        const int shrunkHeight = image->heightForWidth(600);
        factory.setWidthFactors(0.7, 1.8);
        // The trigger stays at 1.8, so the greater height comes from the first factor alone.
        QVERIFY(image->heightForWidth(600) > shrunkHeight);
        QCOMPARE(column->pictures().size(), 1);
        // The same pointer as before shows that the picture was updated in place.
        QCOMPARE(column->pictureAt(0), image);
    }
};

QTEST_MAIN(TestPostElementWidgets)
#include "test_post_element_widgets.moc"
