/*
 * Checks that the resources linked into the program are usable at run time: the text font, the
 * icon font, the licence texts and Qt's Chinese translations. The shared setup runs once before
 * the tests, which then query fonts, files and translators as the application would.
 */
#include "app/ui_binding.h"
#include "theme/app_fonts.h"
#include "theme/app_icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTranslator>

// Links the program's carried fonts and translations, as the program does.
class TestCarriedResources final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initializeUiBinding(); }

    void textFontHasTheSimplifiedChineseFaceInRegularAndBold()
    {
        QCOMPARE(appFonts::textFamily(), QStringLiteral("Noto Sans CJK SC"));
        const QStringList styles = QFontDatabase::styles(appFonts::textFamily());
        QVERIFY2(styles.contains(QStringLiteral("Regular")), qPrintable(styles.join(u',')));
        QVERIFY2(styles.contains(QStringLiteral("Bold")), qPrintable(styles.join(u',')));
        const QFontMetrics metrics{QFont(appFonts::textFamily())};
        // The family name alone could match a face without Chinese glyphs, so a real character is
        // looked up too.
        QVERIFY(metrics.inFontUcs4(U'贴'));
    }

    // A carried face the system already has is not read a second time.
    void carriedFilesOnlyForStylesTheSystemLacks_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("needed");
        const QString regular = QStringLiteral("NotoSansCJK-Regular.ttc");
        const QString bold = QStringLiteral("NotoSansCJK-Bold.ttc");
        QTest::newRow("none") << QStringList() << QStringList{regular, bold};
        QTest::newRow("regular") << QStringList{QStringLiteral("Regular")} << QStringList{bold};
        // The lower-case name checks that styles are matched without regard to case.
        QTest::newRow("bold only") << QStringList{QStringLiteral("bold")} << QStringList{regular};
        QTest::newRow("both") << QStringList{QStringLiteral("Bold"), QStringLiteral("Regular")}
                              << QStringList();
    }

    void carriedFilesOnlyForStylesTheSystemLacks()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, needed);
        QCOMPARE(appFonts::carriedFilesNeeded(installed), needed);
    }

    void everyIconIsInTheCarriedFont()
    {
        QVERIFY(appIcons::carried());
        for (const appIcons::Glyph glyph : appIcons::all) {
            QVERIFY2(appIcons::hasGlyph(glyph), qPrintable(QString::number(glyph, 16)));
        }
    }

    // Code points above U+FFFF take two UTF-16 units in a QString, so this paints such an icon and
    // looks for actual ink.
    void iconsAboveTheBasicPlaneAreDrawn()
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        appIcons::paint(painter, QRectF(0, 0, 32, 32), appIcons::forumOutline, Qt::black, 28);
        painter.end();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The image starts transparent, so only pixels the icon covers by more than about
                // half are counted; over 40 of the 1024 must be.
                inked += qAlpha(image.pixel(x, y)) > 128;
            }
        }
        QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
    }

    void licenceTextsOfQtAndTheIconFontAreCarried()
    {
        for (const QString& id : {QStringLiteral("qt"), QStringLiteral("materialdesignicons")}) {
            QFile text(QStringLiteral(":/bundle/licenses/") + id + QStringLiteral(".txt"));
            QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(id));
            // The size check catches a file that is present but empty or nearly so.
            QVERIFY2(text.size() > 100, qPrintable(id));
        }
    }

    void qtTextsAreChinese()
    {
        QTranslator carried;
        // This translator is loaded but not installed, so it only proves the file is there. The
        // translations below come from the translators the setup installed.
        QVERIFY(carried.load(QStringLiteral("qtbase_zh_CN"), qtTranslationFolders().first()));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
        // Asks only that the text is translated, without fixing its wording.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Open") != QStringLiteral("Open"));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
    }
};

// QTEST_MAIN creates the application object the font checks need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCarriedResources)
#include "test_carried_resources.moc"
