/*
 * Exercises the main settings page against settings and a login session supplied by fixtures. init
 * makes fresh fixtures, a test may then store values or sign in, and openPage builds the context
 * and a window around a new page, so the page starts from those values. The tests act on widgets
 * found by object name and afterwards compare the stored settings, the shown texts and the
 * session. Data-driven tests cover the refresh interval, the sliders, the save folder dialog and
 * its fit in a narrow window. cleanup takes the objects down in the reverse order of their use.
 */
#include "auth/auth_session_manager.h"
#include "auth/web_login_profile.h"
#include "network/forum_endpoints.h"
#include "pages/settings/settings_page.h"
#include "support/app_settings_fixture.h"
#include "support/login_session_fixture.h"
#include "utils/app_context.h"
#include "viewModels/settings/settings_page_view_model.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/floating_snack_bar.h"
#include "widgets/common/notched_section.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/settings/media_save_directory_dialog.h"
#include "widgets/settings/settings_sliders.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_tiles.h"
#include "widgets/settings/text_preview_card.h"
#include "widgets/settings/theme_color_entry_chip.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestSettingsPage final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppSettingsFixture> m_fixture;
    // Holds the session and identity that the account and logout tests look at; it must outlive
    // the context, which is handed a pointer to the session.
    std::unique_ptr<LoginSessionFixture> m_login;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    QPointer<SettingsPage> m_page;

    SettingsPage* openPage(int width = 1280)
    {
        m_context = std::make_unique<AppContext>();
        m_context->provideNotifying(m_fixture->settings.get(), u"AppSettingsViewModel"_s);
        m_context->provideNotifying(&m_login->session, u"AuthSessionManager"_s);
        // Taken as a copy and captured by value, so the factory below does not depend on this
        // function's locals when it runs later.
        const ForumEndpoints endpoints = m_login->session.endpoints();
        // Registered lazily: no profile is built until the context is asked for one. The logout
        // test uses this to check that signing out does not create it.
        m_context->provideLazy<WebLoginProfile>(
            [endpoints](AppContext&) { return std::make_shared<WebLoginProfile>(endpoints); },
            u"WebLoginProfile"_s);
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 900);
        new SnackBarHost(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new SettingsPage(*m_context);
        layout->addWidget(m_page);
        m_window->show();
        return m_page;
    }

    template <typename T = QWidget>
    T* find(const QString& name)
    {
        return m_window->findChild<T*>(name);
    }

    const AppSettings& current() { return m_fixture->current(); }

    // Appends -dialog to the name, so settings-logout-confirm finds
    // settings-logout-confirm-dialog. A timeout records a failure and returns null, so a caller
    // that uses the result directly relies on the dialog appearing.
    ConfirmDialog* waitForDialog(const QString& name)
    {
        ConfirmDialog* dialog = nullptr;
        // QTRY_VERIFY contains a bare return, which does not compile in a function that returns a
        // pointer, so it runs inside a lambda returning void.
        [&] { QTRY_VERIFY((dialog = find<ConfirmDialog>(name + u"-dialog"_s)) != nullptr); }();
        return dialog;
    }

    QString snackText()
    {
        const auto bars = m_window->findChildren<FloatingSnackBar*>();
        for (FloatingSnackBar* bar : bars) {
            if (bar->isVisible()) {
                return bar->message();
            }
        }
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each data row as well, so no row sees settings or a session left by another.
        m_fixture = std::make_unique<AppSettingsFixture>();
        m_login = std::make_unique<LoginSessionFixture>(ForumEndpoints::production());
    }

    void cleanup()
    {
        // The window goes first because its page was built from the context, and the context
        // refers to the settings and the session held by the fixtures.
        m_window.reset();
        m_context.reset();
        m_login.reset();
        m_fixture.reset();
    }

    void refreshSummaryAndChip_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("summary");
        // Holds the seconds of the chip expected to be checked; -1 equals no option, so the rows
        // with 45 and 120 seconds expect every chip to be off.
        QTest::addColumn<int>("selectedChip");
        QTest::newRow("off") << 0 << u"当前：关闭"_s << 0;
        QTest::newRow("30 s") << 30 << u"当前：30 秒"_s << 30;
        QTest::newRow("45 s, no chip") << 45 << u"当前：45 秒"_s << -1;
        QTest::newRow("1 min") << 60 << u"当前：1 分钟"_s << 60;
        QTest::newRow("120 s, no chip") << 120 << u"当前：2 分钟"_s << -1;
        QTest::newRow("5 min") << 300 << u"当前：5 分钟"_s << 300;
        QTest::newRow("15 min") << 900 << u"当前：15 分钟"_s << 900;
    }

    void refreshSummaryAndChip()
    {
        QFETCH(int, seconds);
        QFETCH(QString, summary);
        QFETCH(int, selectedChip);
        // Stored before openPage, so the summary and the chips show the page's first state and not
        // a later update.
        runTask(m_fixture->settings->updateUnreadMessageBadgeRefreshIntervalSeconds(seconds));
        openPage();
        QCOMPARE(find<QLabel>(u"settings-message-refresh-summary"_s)->text(), summary);
        for (const auto& option : SettingsPageViewModel::messageBadgeRefreshOptions()) {
            auto* chip =
                find<ChoiceChip>(u"settings-message-refresh-"_s + QString::number(option.seconds));
            QVERIFY(chip);
            QCOMPARE(chip->text(), option.label);
            QCOMPARE(chip->isChecked(), option.seconds == selectedChip);
        }
    }

    void choosingAChipAndASwitchUpdatesAtOnce()
    {
        openPage();
        find<ChoiceChip>(u"settings-message-refresh-30"_s)->click();
        // Read back without waiting: the click has to update the settings before it returns. Only
        // the label gets time to follow.
        QCOMPARE(current().unreadMessageBadgeRefreshIntervalSeconds(), 30);
        QTRY_COMPARE(find<QLabel>(u"settings-message-refresh-summary"_s)->text(), u"当前：30 秒"_s);

        auto* light = find<SettingsSwitchTile>(u"settings-message-badge-light"_s);
        QVERIFY(light->toggle()->isChecked());
        light->toggle()->click();
        QVERIFY(!current().showLightUnreadBadge());
        for (const QString& key :
             {u"settings-message-badge-follow"_s, u"settings-message-badge-reply"_s,
              u"settings-message-badge-private"_s, u"settings-hide-reply-sheet-source-quote"_s,
              u"settings-reply-auto-jump"_s}) {
            QVERIFY2(find<SettingsSwitchTile>(key), qPrintable(key));
        }
        find<SettingsSwitchTile>(u"settings-reply-auto-jump"_s)->toggle()->click();
        // Compared with the negated default instead of a fixed value, so the check holds whichever
        // way the default is set.
        QCOMPARE(current().autoJumpToLastPageAfterReplySuccess(),
                 !AppSettings::defaults().autoJumpToLastPageAfterReplySuccess());
    }

    void slidersShowValuesAndSteps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        // Number of steps between the slider's ends. The font sliders run from 0.85 to 1.35, so 10
        // steps are 0.05 each and 1.05 lies four steps up.
        QTest::addColumn<int>("steps");
        QTest::newRow("content scale 1.05")
            << u"settings-content-font-scale"_s << 1.05 << u"1.05x"_s << 10;
        QTest::newRow("title scale 0.85")
            << u"settings-title-font-scale"_s << 0.85 << u"0.85x"_s << 10;
        QTest::newRow("meta scale 1.35")
            << u"settings-meta-font-scale"_s << 1.35 << u"1.35x"_s << 10;
        QTest::newRow("trigger 1.4")
            << u"settings-image-shrink-trigger"_s << 1.4 << u"1.40x"_s << 24;
        QTest::newRow("target 0.7") << u"settings-image-shrink-target"_s << 0.7 << u"0.70x"_s << 7;
    }

    void slidersShowValuesAndSteps()
    {
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(QString, label);
        QFETCH(int, steps);
        // Picks the setter from a word in the key. A key without any of the first four words
        // counts as the shrink target, so a new row for another setting needs its own branch.
        if (key.contains(u"content"_s)) {
            runTask(m_fixture->settings->updateContentFontScale(value));
        } else if (key.contains(u"title"_s)) {
            runTask(m_fixture->settings->updateTitleFontScale(value));
        } else if (key.contains(u"meta"_s)) {
            runTask(m_fixture->settings->updateMetaFontScale(value));
        } else if (key.contains(u"trigger"_s)) {
            runTask(m_fixture->settings->updateImageShrinkTriggerWidthFactor(value));
        } else {
            runTask(m_fixture->settings->updateImageShrinkTargetWidthFactor(value));
        }
        openPage();
        QWidget* row = find(key);
        QVERIFY(row);
        auto* slider = row->findChild<QSlider*>();
        QCOMPARE(slider->maximum() - slider->minimum(), steps);
        // The cast is unchecked and rests on the key: the two image rows contain shrink, the font
        // rows do not. A new row has to keep to this naming, or the cast would be undefined
        // behaviour.
        const QLabel* valueLabel = key.contains(u"shrink"_s)
                                       ? static_cast<ImageWidthFactorSlider*>(row)->valueLabel()
                                       : static_cast<FontScaleSlider*>(row)->valueLabel();
        QCOMPARE(valueLabel->text(), label);
    }

    void draggingAFontSliderUpdatesOnEveryStepAndThePreviewFollows()
    {
        openPage();
        auto* slider = find<FontScaleSlider>(u"settings-content-font-scale"_s)->slider();
        QVERIFY(find<TextPreviewCard>(u"1.00-1.00-1.00"_s));
        // pixelSize is -1 for a font sized in points. The fallback then multiplies the points by
        // 100 so that fractions survive the cast to int: 10.5 points become 1050.
        const int bodySize =
            find<QLabel>(u"settings-preview-body"_s)->font().pixelSize() > 0
                ? find<QLabel>(u"settings-preview-body"_s)->font().pixelSize()
                : int(find<QLabel>(u"settings-preview-body"_s)->font().pointSizeF() * 100);
        slider->setValue(slider->minimum());
        QCOMPARE(current().contentFontScale(), 0.85);
        slider->setValue(slider->maximum());
        QCOMPARE(current().contentFontScale(), 1.35);
        // Waits until the preview has taken the new scale before the font is read, as an earlier
        // read could still give the old size.
        QTRY_VERIFY(find<TextPreviewCard>(u"1.35-1.00-1.00"_s));
        const QFont bigger = find<QLabel>(u"settings-preview-body"_s)->font();
        QVERIFY((bigger.pixelSize() > 0 ? bigger.pixelSize() : int(bigger.pointSizeF() * 100)) >
                bodySize);
        QCOMPARE(find<QLabel>(u"settings-preview-chip-content"_s)->text(), u"正文 1.35x"_s);
    }

    void themeColorTileNamesTheColour()
    {
        openPage();
        auto* tile = find<SettingsActionTile>(u"settings-theme-colors-entry"_s);
        QCOMPARE(tile->subtitle(), u"自定义"_s);
        QCOMPARE(find<ThemeColorEntryChip>(u"settings-theme-colors-current-chip"_s)->label(),
                 u"自定义"_s);
        // An opaque, almost white colour for which the page shows a name instead of the custom
        // label.
        runTask(m_fixture->settings->updateSeedColor(0xFFFEFDFE));
        QTRY_COMPARE(tile->subtitle(), u"琪宝白"_s);
        auto* chip = find<ThemeColorEntryChip>(u"settings-theme-colors-current-chip"_s);
        QCOMPARE(chip->color(), QColor::fromRgba(0xFFFEFDFE));
        // The chip's content must contrast with its fill. The fill has a lightness of about 0.99,
        // so the content has to be dark, below 0.2.
        QVERIFY(chip->contentColor().lightnessF() < 0.2);
        QVERIFY(chip->maximumWidth() <= 124);
    }

    void themeModeOptionsFollowAndChange()
    {
        openPage();
        auto* system = find<QAbstractButton>(u"settings-theme-mode-system"_s);
        auto* dark = find<QAbstractButton>(u"settings-theme-mode-dark"_s);
        QVERIFY(system->isChecked());
        dark->click();
        QCOMPARE(current().themePreference(), AppThemePreference(AppThemePreference::dark));
        QVERIFY(dark->isChecked() && !system->isChecked());
    }

    void folderDialog_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        // An empty stored value stands for no folder set, and the tile then shows the default
        // folder's text.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("tile");
        const QString absolute = QDir::tempPath() + u"/pelorand-pictures"_s;
        const QString missing = QDir::tempPath() + u"/pelorand-not-there-yet/sub"_s;
        // The typed text is put in the field here too, so the row shows that cancel discards it.
        QTest::newRow("cancel keeps the folder")
            << absolute << u"/elsewhere"_s << u"cancel"_s << absolute << absolute;
        QTest::newRow("default clears it")
            << absolute << u"/elsewhere"_s << u"default"_s << QString() << u"默认下载目录"_s;
        QTest::newRow("spaces only clear it")
            << absolute << u"   "_s << u"save"_s << QString() << u"默认下载目录"_s;
        QTest::newRow("a relative path means the default")
            << absolute << u"Downloads"_s << u"save"_s << QString() << u"默认下载目录"_s;
        QTest::newRow("an absolute path, trimmed")
            << QString() << u"  "_s + absolute + u" "_s << u"save"_s << absolute << absolute;
        QTest::newRow("a folder that does not exist yet is kept")
            << QString() << missing << u"save"_s << missing << missing;
    }

    void folderDialog()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, stored);
        QFETCH(QString, tile);
        if (!initial.isEmpty()) {
            runTask(m_fixture->settings->updateImageSaveDirectoryPath(initial));
        }
        openPage();
        auto* row = find<SettingsActionTile>(u"settings-image-save-directory"_s);
        QCOMPARE(row->subtitle(), initial.isEmpty() ? u"默认下载目录"_s : initial);
        Q_EMIT row->tapped();
        MediaSaveDirectoryDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = find<MediaSaveDirectoryDialog>(u"media-save-directory-dialog"_s)));
        QCOMPARE(dialog->windowTitle(), u"图片默认保存位置"_s);
        QLineEdit* edit = dialog->field()->lineEdit();
        QCOMPARE(edit->text(), initial);
        QCOMPARE(edit->placeholderText(), u"C:\\Users\\Example\\Downloads"_s);
        edit->setText(typed);
        dialog->findChild<QPushButton*>(u"media-save-directory-dialog-"_s + button)->click();
        QTRY_VERIFY(!find<MediaSaveDirectoryDialog>(u"media-save-directory-dialog"_s));
        QTRY_COMPARE(row->subtitle(), tile);
        // A missing value is turned into an empty string, so rows that clear the folder can be
        // compared with QString().
        QCOMPARE(current().imageSaveDirectoryPath().value_or(QString()), stored);
        QVERIFY(!current().videoSaveDirectoryPath());
        // Saving a path must not create it: even the parent of the typed sub folder has to stay
        // absent.
        QVERIFY(!QDir(QDir::tempPath() + u"/pelorand-not-there-yet"_s).exists());
    }

    void folderDialogFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide: the full content width") << 1280;
        QTest::newRow("narrow: inside the window") << 480;
    }

    // The folder dialog's content is 420 wide where the window has room, and its card and
    // everything in it stay inside a narrow window.
    void folderDialogFitsTheWindow()
    {
        QFETCH(int, width);
        openPage(width);
        Q_EMIT find<SettingsActionTile>(u"settings-image-save-directory"_s)->tapped();
        MediaSaveDirectoryDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = find<MediaSaveDirectoryDialog>(u"media-save-directory-dialog"_s)));
        QTRY_VERIFY(dialog->card()->isVisible());
        const QRect card = dialog->card()->geometry();
        // QRect::right is left + width - 1, so a card filling a 480 px dialog ends at 479 and
        // still passes.
        QVERIFY(card.left() >= 0 && card.right() < dialog->width());
        // The field's own geometry is relative to its parent, so its corner is mapped to the
        // dialog's coordinates before it is compared with the card.
        const QRect field(dialog->field()->mapTo(dialog, QPoint(0, 0)), dialog->field()->size());
        QVERIFY(card.contains(field));
        // Separates the two rows: 1280 has room for the full width, while at 480 the field may
        // shrink but must stay wider than 200.
        if (width > 1000) {
            QCOMPARE(field.width(), 420);
        } else {
            QVERIFY(field.width() > 200);
        }
        dialog->findChild<QPushButton*>(u"media-save-directory-dialog-cancel"_s)->click();
    }

    void advancedOpensOnlyAfterContinue()
    {
        openPage();
        QSignalSpy requested(m_page->viewModel(),
                             &SettingsPageViewModel::advancedSettingsRequested);
        Q_EMIT find<SettingsActionTile>(u"settings-advanced-entry"_s)->tapped();
        ConfirmDialog* dialog = waitForDialog(u"settings-advanced-confirm"_s);
        QCOMPARE(find<QLabel>(u"settings-advanced-confirm-message"_s)->text(),
                 u"通常不需要手动修改这些设置。"_s);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!find<ConfirmDialog>(u"settings-advanced-confirm-dialog"_s));
        // Delivers what is still queued, so a request sent late would be counted before the size
        // is compared with 0.
        QCoreApplication::processEvents();
        QCOMPARE(requested.size(), 0);

        Q_EMIT find<SettingsActionTile>(u"settings-advanced-entry"_s)->tapped();
        waitForDialog(u"settings-advanced-confirm"_s)->confirmButton()->click();
        QTRY_COMPARE(requested.size(), 1);
    }

    void resetAppliesAtOnceWithoutAsking()
    {
        // Three settings get values other than their defaults, so a reset that misses one of them
        // is noticed.
        runTask(m_fixture->settings->updateSeedColor(0xFF1E2789));
        runTask(m_fixture->settings->updateContentFontScale(1.2));
        runTask(m_fixture->settings->updateThemePreference(AppThemePreference::dark));
        openPage();
        Q_EMIT find<SettingsActionTile>(u"settings-reset"_s)->tapped();
        QTRY_COMPARE(current().seedColorValue(), 0xFF0B6E4Fu);
        QVERIFY(!find<ConfirmDialog>(u"settings-reset-dialog"_s));
        QCOMPARE(current().themePreference(), AppThemePreference(AppThemePreference::system));
        QTRY_COMPARE(find<FontScaleSlider>(u"settings-content-font-scale"_s)->valueLabel()->text(),
                     u"1.00x"_s);
    }

    void signedOutShowsNoAccountSection()
    {
        openPage();
        // isHidden looks at the section's own state, while isVisible would also be false if a
        // parent were not shown.
        QVERIFY(find<NotchedSection>(u"settings-section-account"_s)->isHidden());
    }

    void logoutDeclinedKeepsTheSession()
    {
        m_login->signIn(u"1001|token"_s);
        openPage();
        QVERIFY(!find<NotchedSection>(u"settings-section-account"_s)->isHidden());
        find<QPushButton>(u"settings-logout-button"_s)->click();
        ConfirmDialog* dialog = waitForDialog(u"settings-logout-confirm"_s);
        QCOMPARE(find<QLabel>(u"settings-logout-confirm-message"_s)->text(),
                 u"这会清除应用保存的登录会话和内嵌网页登录 Cookie。"_s);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!find<ConfirmDialog>(u"settings-logout-confirm-dialog"_s));
        // Gives a logout started by mistake the chance to run before the session and the snack bar
        // are checked.
        QCoreApplication::processEvents();
        QVERIFY(m_login->session.isLoggedIn());
        QVERIFY(snackText().isEmpty());
    }

    void logoutWithoutTheWebEngineSignsOutAndStartsNothing()
    {
        m_login->signIn(u"1001|token"_s);
        openPage();
        QVERIFY(m_login->identity.isAuthenticated());
        find<QPushButton>(u"settings-logout-button"_s)->click();
        waitForDialog(u"settings-logout-confirm"_s)->confirmButton()->click();
        // The sign-out may finish after the click returns, so the session and the message are
        // waited for; the section and the identity are read directly afterwards.
        QTRY_VERIFY(!m_login->session.isLoggedIn());
        QTRY_COMPARE(snackText(), u"已退出登录。"_s);
        QVERIFY(find<NotchedSection>(u"settings-section-account"_s)->isHidden());
        QVERIFY(!m_login->identity.isAuthenticated());
        // Shows that the lazy factory never ran, so the logout got by without a web profile.
        QVERIFY(!m_context->isCreated(typeid(WebLoginProfile)));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
