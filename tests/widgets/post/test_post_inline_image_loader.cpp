#include "services/media/image_loader.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_image_routes.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/post_inline_image_loader.h"
#include "widgets/post/rich_text_block.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPictures = 200;
constexpr int kSide = 48;

bool settled(const ImageLoader& loader)
{
    return loader.unfinishedLoadCount() == 0 && loader.queuedLoadCount() == 0 &&
           loader.pendingLoadCount() == 0;
}

} // namespace

// Pictures inside post text load near the visible part only and are let go far from it, in
// boxes that keep their size.
class TestPostInlineImageLoader final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    FakeImageRoutes m_images;

    QString picture(int index) const
    {
        return m_images.generatedUrl(QSize(kSide, kSide), u"png"_s, u"p%1"_s.arg(index)).toString();
    }

    // Which pictures the text holds now.
    QList<int> held(const RichTextBlock& text) const
    {
        QList<int> out;
        for (int i = 0; i < kPictures; ++i) {
            if (text.hasInlineImage(picture(i))) {
                out.append(i);
            }
        }
        return out;
    }

    int requests() const { return int(m_forum.server().findRequests(m_images.host).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_forum.start());
        m_images = registerFakeImageRoutes(m_forum.server(), u"vizu.test"_s);
    }

    void loadsNearTheViewAndLetsGoFarFromIt()
    {
        QString html = u"<p>"_s;
        for (int i = 0; i < kPictures; ++i) {
            html += u"第 %1 张<img src=\"%2\" width=\"%3\" height=\"%3\"><br>"_s.arg(i).arg(
                picture(i), QString::number(kSide));
        }
        html += u"</p>"_s;
        ImageLoader loader(m_forum.endpoints());
        PelorandHtmlWidget::Options options;
        options.imageLoader = &loader;
        QScrollArea area;
        area.resize(420, 400);
        area.setWidgetResizable(true);
        auto* view = new PelorandHtmlWidget(html, TextStyle(), u"thread-reply:1"_s, options);
        area.setWidget(view);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        auto* text = view->findChild<RichTextBlock*>();
        QVERIFY(text);
        const auto* pictures = text->findChild<PostInlineImageLoader*>();
        QVERIFY(pictures);
        QTRY_VERIFY(text->knowsHeightFor(text->width()));
        const int textHeight = text->height();
        QVERIFY2(textHeight > 20 * area.viewport()->height(),
                 qPrintable(QString::number(textHeight)));

        // At the top: the first screenful and the one below it, nothing further down.
        QTRY_VERIFY(pictures->heldCount() > 0);
        QTRY_VERIFY(settled(loader));
        const QList<int> first = held(*text);
        QCOMPARE(first.front(), 0);
        QVERIFY2(first.size() < kPictures / 5, qPrintable(QString::number(first.size())));
        QCOMPARE(requests(), first.size());
        QVERIFY(!text->hasInlineImage(picture(kPictures - 1)));

        // Far down: the pictures there load, those at the top go, and the text keeps its height.
        QScrollBar* bar = area.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(settled(loader) && held(*text).value(0, 0) > first.back());
        const QList<int> middle = held(*text);
        QVERIFY(middle.size() < kPictures / 5);
        QVERIFY(!text->hasInlineImage(picture(0)));
        QCOMPARE(requests(), first.size() + middle.size());
        QCOMPARE(text->height(), textHeight);

        // Back at the top: the first ones load again (from the memory cache or the forum).
        bar->setValue(0);
        QTRY_VERIFY(text->hasInlineImage(picture(0)));
        QTRY_VERIFY(!text->hasInlineImage(picture(middle.back())));
        QCOMPARE(text->height(), textHeight);
    }

    // Outside a scroll area a shown text loads every picture it holds.
    void loadsEverythingOutsideAScrollArea()
    {
        ImageLoader loader(m_forum.endpoints());
        PelorandHtmlWidget::Options options;
        options.imageLoader = &loader;
        PelorandHtmlWidget view(
            u"<p>甲<img src=\"%1\" width=\"20\" height=\"20\">乙<img src=\"%2\" "
            "width=\"20\" height=\"20\"></p>"_s.arg(picture(0), picture(1)),
            TextStyle(), u"thread-reply:1"_s, options);
        view.resize(300, view.heightForWidth(300));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* text = view.findChild<RichTextBlock*>();
        QTRY_VERIFY(text->hasInlineImage(picture(0)) && text->hasInlineImage(picture(1)));
    }
};

QTEST_MAIN(TestPostInlineImageLoader)
#include "test_post_inline_image_loader.moc"
