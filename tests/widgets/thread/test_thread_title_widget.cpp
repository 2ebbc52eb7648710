/*
 * Checks how the thread header reacts to a theme change and how it cleans its title text. A header
 * on screen fades from the colours it shows to those of the new theme, while one that was never
 * shown switches at once. The theme is attached to the header itself, and the result is read from
 * its colour getters and from a rendered image.
 */
#include "theme/app_palette.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/thread/thread_title_widget.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const AppTheme> themeOf(Brightness brightness)
{
    return std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), brightness));
}

} // namespace

class TestThreadTitleWidget final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void themeChangeFadesToTheNewColours()
    {
        ThreadTitleWidget header;
        header.setValues(QStringLiteral("标题"), 2, 5);
        header.resize(400, 72);
        header.show();
        // The fade needs a header on screen; a hidden one skips it, as the last test shows.
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        const QColor light = PelorandThemeContext::colorScheme(&header).surface;
        QCOMPARE(header.backgroundColor(), light);

        const auto dark = themeOf(Brightness::dark);
        // If both themes had the same surface colour, the checks on the fade would prove nothing.
        QVERIFY(dark->colorScheme.surface != light);
        PelorandThemeContext::setTheme(&header, dark);
        // It starts from the colours it showed.
        QVERIFY(header.isAnimatingColors());
        QCOMPARE(header.backgroundColor(), light);

        QTRY_VERIFY(!header.isAnimatingColors());
        QCOMPARE(header.backgroundColor(), dark->colorScheme.surface);
        QCOMPARE(header.borderColor(), withAlpha(dark->colorScheme.outlineVariant, 0.5));
        const QImage shot = header.grab().toImage();
        // Samples the painted background near the top edge, at x 200 for the 400 wide header, so a
        // getter that is right but not painted still fails.
        QCOMPARE(shot.pixelColor(header.width() / 2, 2).rgb(), dark->colorScheme.surface.rgb());
    }

    void titleIsOneLineThatCannotReorder()
    {
        ThreadTitleWidget header;
        // The _s literal keeps its full length, so the embedded NUL does not end it. Control and
        // bidirectional characters vanish, while U+2028 and the newline each become one space.
        header.setValues(u"标题\u0000\u0007\u001b\u202e.exe\u2066a\u2028第二行\n完"_s, 1, 1);
        QCOMPARE(header.title(), u"标题.exea 第二行 完"_s);
    }

    void hiddenHeaderTakesTheColoursAtOnce()
    {
        ThreadTitleWidget header;
        const auto dark = themeOf(Brightness::dark);
        PelorandThemeContext::setTheme(&header, dark);
        QVERIFY(!header.isAnimatingColors());
        QCOMPARE(header.backgroundColor(), dark->colorScheme.surface);
    }
};

QTEST_MAIN(TestThreadTitleWidget)
#include "test_thread_title_widget.moc"
