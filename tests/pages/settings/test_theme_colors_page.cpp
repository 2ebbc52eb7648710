/*
 * Drives the theme colors page over a settings object owned by the fixture, and checks which chip
 * is selected, what glyph it carries and what the summary label says. The settings pointer goes
 * into the context and the page is built on that context, so a test that needs another starting
 * seed writes it before openPage(). The two lookup helpers search inside the page by object name
 * and work only once it is open.
 */
#include "pages/settings/theme_colors_page.h"
#include "support/app_settings_fixture.h"
#include "theme/color/app_theme_color_option.h"
#include "utils/app_context.h"
#include "widgets/common/color_picker_dialog.h"
#include "widgets/settings/theme_color_chip.h"

#include <QLabel>
#include <QTest>

class TestThemeColorsPage final : public QObject {
    Q_OBJECT

private:
    // Declared so that destruction in reverse order takes the page first, then the context, then
    // the fixture behind both.
    std::unique_ptr<AppSettingsFixture> m_fixture;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<ThemeColorsPage> m_page;

    ThemeColorsPage* openPage()
    {
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying(m_fixture->settings.get(),
                                    QStringLiteral("AppSettingsViewModel"));
        m_page = std::make_unique<ThemeColorsPage>(*m_context);
        m_page->resize(480, 900);
        m_page->show();
        return m_page.get();
    }

    // Gives null for an id without a chip, and the tests use the result unchecked, so a wrong id
    // crashes rather than fails.
    ThemeColorChip* chip(const QString& id)
    {
        return m_page->findChild<ThemeColorChip*>(QStringLiteral("theme-colors-page-option-") + id);
    }

    QString summary()
    {
        return m_page->findChild<QLabel*>(QStringLiteral("theme-colors-page-summary"))->text();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AppSettingsFixture>(); }

    void cleanup()
    {
        // The hook is static and outlives a test. One test installs a lambda that captures its
        // locals by reference, so it must be gone before the next test runs.
        ColorPickerDialog::setAnswerHook({});
        m_page.reset();
        m_context.reset();
        m_fixture.reset();
    }

    void defaultSeedSelectsTheCustomChip()
    {
        openPage();
        QCOMPARE(summary(), QStringLiteral("当前：自定义 · #0B6E4F"));
        QVERIFY(chip(QStringLiteral("custom"))->isSelected());
        QCOMPARE(chip(QStringLiteral("custom"))->trailingGlyph(), std::optional(appIcons::check));
        // The top byte is alpha, so 0xFF0B6E4F is the opaque colour that the summary prints as
        // #0B6E4F.
        QCOMPARE(chip(QStringLiteral("custom"))->color(), QColor::fromRgba(0xFF0B6E4F));
        for (const auto& option : predefinedThemeColorOptions()) {
            QVERIFY2(!chip(option.id)->isSelected(), qPrintable(option.id));
            QCOMPARE(chip(option.id)->trailingGlyph(), std::nullopt);
        }
        QVERIFY(
            m_page->findChild<QLabel*>(QStringLiteral("theme-colors-page-option-kira-blue-label")));
        QVERIFY(m_page->findChild<QWidget*>(
            QStringLiteral("theme-colors-page-option-custom-trailing")));
    }

    void lightPredefinedSeedGetsNearBlackText_darkGetsWhite()
    {
        runTask(m_fixture->settings->updateSeedColor(0xFFFEFDFE));
        openPage();
        ThemeColorChip* white = chip(QStringLiteral("kiana-white"));
        QVERIFY(white->isSelected());
        QCOMPARE(white->trailingGlyph(), std::optional(appIcons::check));
        QVERIFY(white->contentColor().lightnessF() < 0.2);
        QCOMPARE(summary(), QStringLiteral("当前：琪宝白"));
        // Unlike an unselected predefined chip, which has no glyph, the unselected custom chip
        // shows a pencil.
        QCOMPARE(chip(QStringLiteral("custom"))->trailingGlyph(), std::optional(appIcons::pencil));

        chip(QStringLiteral("seele-blue"))->click();
        QTRY_COMPARE(m_fixture->current().seedColorValue(), 0xFF1E2789u);
        QTRY_VERIFY(chip(QStringLiteral("seele-blue"))->isSelected());
        QCOMPARE(chip(QStringLiteral("seele-blue"))->contentColor(), QColor(Qt::white));
        QVERIFY(!white->isSelected());
        QCOMPARE(summary(), QStringLiteral("当前：希儿蓝"));
    }

    void customChipAsksInCustomModeAndACancelChangesNothing()
    {
        openPage();
        ColorPickerDialogOptions asked;
        int asks = 0;
        // Returning nullopt plays the user cancelling.
        ColorPickerDialog::setAnswerHook(
            [&](const QColor&,
                const ColorPickerDialogOptions& options) -> std::optional<ColorPickerDialogResult> {
                asked = options;
                ++asks;
                return std::nullopt;
            });
        chip(QStringLiteral("custom"))->click();
        QTRY_COMPARE(asks, 1);
        QCOMPARE(asked.title, QStringLiteral("自定义主题色"));
        QCOMPARE(asked.initialMode, ColorPickerDialogMode::custom);
        QVERIFY(!asked.allowClear);
        // Gives a late write the chance to land before the seed is compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture->current().seedColorValue(), 0xFF0B6E4Fu);

        ColorPickerDialog::setAnswerHook([](const QColor&, const ColorPickerDialogOptions&) {
            return std::optional(ColorPickerDialogResult{QColor(0x12, 0x34, 0x56), false});
        });
        chip(QStringLiteral("custom"))->click();
        // The picked QColor has the default alpha of 255, so 12 34 56 is stored as 0xFF123456.
        QTRY_COMPARE(m_fixture->current().seedColorValue(), 0xFF123456u);
        QTRY_COMPARE(summary(), QStringLiteral("当前：自定义 · #123456"));
    }
};

QTEST_MAIN(TestThemeColorsPage)
#include "test_theme_colors_page.moc"
