/*
 * Checks the two directions between colours and their text: colorToHex writes six digits, and
 * tryParseColorValue reads hex or a colour name, giving nothing for other input. Data tables drive
 * both, and a last test joins them by sending the shades of the Material palette through text and
 * back.
 */
#include "theme/color/color_text.h"
#include "theme/color/material_palette.h"

#include <QTest>

using OptionalText = std::optional<QString>;
using OptionalRgba = std::optional<QRgb>;

class TestColorText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected text has no alpha: 0x80FF0000 and an opaque red would both give "ff0000". Small
    // values keep their leading zeros, so the length stays six.
    void toHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opaque") << QColor::fromRgba(0xFF0B6E4F) << QStringLiteral("0b6e4f");
        QTest::newRow("half alpha") << QColor::fromRgba(0x80FF0000) << QStringLiteral("ff0000");
        QTest::newRow("transparent") << QColor::fromRgba(0x00000000) << QStringLiteral("000000");
        QTest::newRow("leading zeros") << QColor::fromRgba(0xFF00000A) << QStringLiteral("00000a");
        QTest::newRow("white") << QColor::fromRgba(0xFFFFFFFF) << QStringLiteral("ffffff");
    }
    void toHex()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        QCOMPARE(colorToHex(color), expected);
    }

    // An absent expected colour means that the text must be refused. Expected values are written
    // as AARRGGBB.
    void parse_data()
    {
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalRgba>("expected");
        const OptionalRgba green = 0xFF0B6E4Fu;
        const OptionalRgba none;
        QTest::newRow("absent") << OptionalText() << none;
        QTest::newRow("empty") << OptionalText(QString()) << none;
        QTest::newRow("blank") << OptionalText(QStringLiteral(" \t ")) << none;
        // Six digits carry no alpha, so the result is opaque: 0B6E4F becomes 0xFF0B6E4F.
        QTest::newRow("six digits") << OptionalText(QStringLiteral("0B6E4F")) << green;
        QTest::newRow("hash") << OptionalText(QStringLiteral("#0b6e4f")) << green;
        QTest::newRow("0x") << OptionalText(QStringLiteral("0x0B6E4F")) << green;
        QTest::newRow("0X") << OptionalText(QStringLiteral("0X0b6e4f")) << green;
        QTest::newRow("eight digits") << OptionalText(QStringLiteral("ff0b6e4f")) << green;
        QTest::newRow("hash eight") << OptionalText(QStringLiteral("#FF0B6E4F")) << green;
        QTest::newRow("blanks around") << OptionalText(QStringLiteral("  #0b6e4f\n")) << green;
        // With eight digits the alpha comes first, unlike in CSS: 80 is the alpha and ff0000 the
        // red.
        QTest::newRow("half red") << OptionalText(QStringLiteral("80ff0000"))
                                  << OptionalRgba(0x80FF0000u);
        // The CSS short form is not expanded.
        QTest::newRow("three digits") << OptionalText(QStringLiteral("f00")) << none;
        QTest::newRow("seven digits") << OptionalText(QStringLiteral("0b6e4f0")) << none;
        QTest::newRow("not hex") << OptionalText(QStringLiteral("0b6e4g")) << none;
        // Six valid digits follow the sign, so this catches a parser that skips it or reads a
        // signed number.
        QTest::newRow("sign") << OptionalText(QStringLiteral("-b6e4f0")) << none;
        // At most one prefix is dropped. What is left here, "0x0b6e4f", has the eight characters
        // of a full value, so a check of the length alone would let it through.
        QTest::newRow("two prefixes") << OptionalText(QStringLiteral("#0x0b6e4f")) << none;
        QTest::newRow("hash then 0x") << OptionalText(QStringLiteral("0x#0b6e4f")) << none;
        // Names give the Material shade, not the CSS colour, which would be 0xFFFF0000 for red.
        // Case and surrounding blanks do not matter.
        QTest::newRow("red") << OptionalText(QStringLiteral("red")) << OptionalRgba(0xFFF44336u);
        QTest::newRow("capitals") << OptionalText(QStringLiteral(" DeepPurple "))
                                  << OptionalRgba(0xFF673AB7u);
        QTest::newRow("gray") << OptionalText(QStringLiteral("gray")) << OptionalRgba(0xFF9E9E9Eu);
        QTest::newRow("grey") << OptionalText(QStringLiteral("GREY")) << OptionalRgba(0xFF9E9E9Eu);
        QTest::newRow("bluegray") << OptionalText(QStringLiteral("bluegray"))
                                  << OptionalRgba(0xFF607D8Bu);
        QTest::newRow("lightgreen")
            << OptionalText(QStringLiteral("lightgreen")) << OptionalRgba(0xFF8BC34Au);
        QTest::newRow("deeporange")
            << OptionalText(QStringLiteral("deeporange")) << OptionalRgba(0xFFFF5722u);
        QTest::newRow("black") << OptionalText(QStringLiteral("Black"))
                               << OptionalRgba(0xFF000000u);
        QTest::newRow("white") << OptionalText(QStringLiteral("white"))
                               << OptionalRgba(0xFFFFFFFFu);
        QTest::newRow("transparent")
            << OptionalText(QStringLiteral("transparent")) << OptionalRgba(0x00000000u);
        QTest::newRow("name with blank inside")
            << OptionalText(QStringLiteral("deep purple")) << none;
        // A name that QColor itself knows, which shows that parsing does not fall back to Qt's
        // list.
        QTest::newRow("unknown name") << OptionalText(QStringLiteral("magenta")) << none;
    }
    void parse()
    {
        QFETCH(OptionalText, text);
        QFETCH(OptionalRgba, expected);
        const std::optional<QColor> parsed = tryParseColorValue(text);
        // Compared first, because a failed QCOMPARE leaves the function: below it, an expected
        // colour means that parsed holds one too.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(parsed->rgba(), *expected);
        }
    }

    // Works for opaque shades only, since the text drops the alpha and parsing six digits puts FF
    // back.
    void hexRoundTripsOpaqueColours()
    {
        for (const MaterialSwatch& swatch : materialPalette::swatches()) {
            for (const QColor& shade : swatch.shades) {
                QCOMPARE(tryParseColorValue(colorToHex(shade)), std::optional<QColor>(shade));
            }
        }
        // Also keeps the loop above from passing on an empty palette.
        QCOMPARE(materialPalette::swatches().size(), 19);
    }
};

// QColor needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestColorText)
#include "test_color_text.moc"
