/*
 * Exercises the advanced settings page by operating its tiles, chips, sliders and dialogs, then
 * reading back the stored settings, the tile subtitles or the snack bar text. init makes new
 * settings for each test, openPage puts the page in a window over them, and cleanup takes
 * everything down again. Widgets are found by object name, so the tests depend on those names.
 * Dialogs and messages are waited for with QTRY macros, because they may appear after the
 * triggering call has returned.
 */
#include "pages/settings/advanced_settings_page.h"
#include "support/app_settings_fixture.h"
#include "utils/app_context.h"
#include "viewModels/settings/advanced_settings_view_model.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/floating_snack_bar.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/settings/advanced_settings_dialogs.h"
#include "widgets/settings/jump_log_directory_tile.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_tiles.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TestAdvancedSettingsPage final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppSettingsFixture> m_fixture;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    // The window owns the page once the layout has taken it; the QPointer turns null by itself
    // when the window is deleted.
    QPointer<AdvancedSettingsPage> m_page;

    void openPage(int width = 1280)
    {
        m_context = std::make_unique<AppContext>();
        // Passes a plain pointer, so the fixture keeps ownership and has to outlive the context.
        m_context->provideNotifying(m_fixture->settings.get(), u"AppSettingsViewModel"_s);
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 900);
        new SnackBarHost(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new AdvancedSettingsPage(*m_context);
        // Adding the page to the installed layout makes the window its parent, which is why find
        // can reach it from m_window.
        layout->addWidget(m_page);
        m_window->show();
    }

    template <typename T = QWidget>
    T* find(const QString& name)
    {
        // Searches the whole tree and gives null when nothing matches, so the tests also use it to
        // show that a widget is absent.
        return m_window->findChild<T*>(name);
    }

    const AppSettings& current() { return m_fixture->current(); }

    QString snackText()
    {
        for (FloatingSnackBar* bar : m_window->findChildren<FloatingSnackBar*>()) {
            if (bar->isVisible()) {
                return bar->message();
            }
        }
        return QString();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AppSettingsFixture>(); }

    void cleanup()
    {
        // Goes from user to used: the page was built from the context and the context was given
        // the settings, so another order could leave dangling references.
        m_window.reset();
        m_context.reset();
        m_fixture.reset();
    }

    void apiDialogSavesTheTrimmedOverrideAndAnEmptyFieldRestores()
    {
        openPage();
        auto* tile = find<SettingsActionTile>(u"advanced-settings-api-version"_s);
        QCOMPARE(tile->subtitle(), u"当前使用默认 API 版本片段：8.0.68"_s);
        Q_EMIT tile->tapped();
        ApiVersionOverrideDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = find<ApiVersionOverrideDialog>(u"api-version-dialog"_s)));
        QCOMPARE(dialog->field()->lineEdit()->placeholderText(), u"8.0.68"_s);
        dialog->field()->lineEdit()->setText(u" 8.1.0 "_s);
        dialog->findChild<QPushButton*>(u"api-version-dialog-save"_s)->click();
        QTRY_COMPARE(tile->subtitle(), u"当前自定义 API 版本片段：8.1.0"_s);

        // The first dialog must be gone before the second tap, or find could return the old one
        // under the same name.
        QTRY_VERIFY(!find<ApiVersionOverrideDialog>(u"api-version-dialog"_s));
        Q_EMIT tile->tapped();
        QTRY_VERIFY((dialog = find<ApiVersionOverrideDialog>(u"api-version-dialog"_s)));
        QCOMPARE(dialog->field()->lineEdit()->text(), u"8.1.0"_s);
        // Saving an empty field removes the override rather than storing an empty string, so the
        // optional ends up without a value.
        dialog->field()->lineEdit()->clear();
        dialog->findChild<QPushButton*>(u"api-version-dialog-save"_s)->click();
        QTRY_COMPARE(tile->subtitle(), u"当前使用默认 API 版本片段：8.0.68"_s);
        QVERIFY(!current().apiVersionOverride());
    }

    void intervalChipsAndSliders()
    {
        openPage();
        const QList<int> hours = AdvancedSettingsViewModel::videoConfigIntervals;
        for (int value : hours) {
            auto* chip = find<ChoiceChip>(u"advanced-settings-video-upload-config-interval-"_s +
                                          QString::number(value));
            QVERIFY(chip);
            QCOMPARE(chip->isChecked(), value == current().videoUploadConfigRefreshIntervalHours());
        }
        find<ChoiceChip>(u"advanced-settings-video-upload-config-interval-6"_s)->click();
        QCOMPARE(current().videoUploadConfigRefreshIntervalHours(), 6);
        QTRY_COMPARE(find<QLabel>(u"advanced-settings-video-interval-value"_s)->text(),
                     u"6 小时"_s);

        auto* budget = find<QSlider>(u"advanced-settings-probe-budget-slider"_s);
        // Only the distance between the ends is checked, which is the number of steps, so it does
        // not matter at which position a slider starts.
        QCOMPARE(budget->maximum() - budget->minimum(), 37);
        budget->setValue(40);
        QCOMPARE(current().replyLocateTotalProbeBudget(), 40);
        auto* stride = find<QSlider>(u"advanced-settings-coarse-stride-slider"_s);
        QCOMPARE(stride->maximum() - stride->minimum(), 28);
        stride->setValue(stride->minimum());
        QCOMPARE(current().replyLocateCoarseProbeStride(), 20);
        auto* cache = find<QSlider>(u"advanced-settings-cache-limit-slider"_s);
        QCOMPARE(cache->maximum() - cache->minimum(), 63);
        cache->setValue(cache->maximum());
        QCOMPARE(current().replyLocateCacheMaxEntries(), 4096);
        QTRY_COMPARE(find<QLabel>(u"advanced-settings-cache-limit-value"_s)->text(), u"4096"_s);
    }

    void jumpLogFolderShowsWhileTheLogIsOnAndResolvesPerAppearance()
    {
        openPage();
        QVERIFY(!find<JumpLogDirectoryTile>(u"advanced-settings-jump-log-directory"_s));
        find<SettingsSwitchTile>(u"advanced-settings-jump-logs"_s)->toggle()->click();
        QVERIFY(current().generateJumpLogs());
        JumpLogDirectoryTile* tile = nullptr;
        QTRY_VERIFY((tile = find<JumpLogDirectoryTile>(u"advanced-settings-jump-log-directory"_s)));
        // The folder text arrives after the tile does, so the placeholder has to go first. Either
        // outcome is then accepted, since whether a folder can be determined depends on the
        // machine.
        QTRY_VERIFY(tile->subtitle() != u"正在解析保存目录..."_s);
        QVERIFY(tile->subtitle().endsWith(u"logs"_s) || tile->subtitle() == u"无法确定保存目录"_s);
        // Becomes null only if the tile is deleted, so the wait below proves removal and not mere
        // hiding.
        QPointer<JumpLogDirectoryTile> first(tile);
        find<SettingsSwitchTile>(u"advanced-settings-jump-logs"_s)->toggle()->click();
        QTRY_VERIFY(!first);
        find<SettingsSwitchTile>(u"advanced-settings-jump-logs"_s)->toggle()->click();
        QTRY_VERIFY(find<JumpLogDirectoryTile>(u"advanced-settings-jump-log-directory"_s));
    }

    void clearingBeforeADayAsksWithTheCalendarThenConfirms()
    {
        openPage();
        Q_EMIT find<SettingsActionTile>(u"advanced-settings-clear-locate-cache-before"_s)->tapped();
        DayPickerDialog* picker = nullptr;
        QTRY_VERIFY((picker = find<DayPickerDialog>(u"day-picker-dialog"_s)));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate::currentDate());
        QCOMPARE(picker->calendar()->selectedDate(), QDate::currentDate());
        QCOMPARE(picker->calendar()->locale().language(), QLocale::Chinese);
        // Confirmed without picking another day, so the selected date is still today and the next
        // dialog's message must name today.
        picker->findChild<QPushButton*>(u"day-picker-dialog-confirm"_s)->click();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY(
            (confirm = find<ConfirmDialog>(u"advanced-settings-clear-before-confirm-dialog"_s)));
        QCOMPARE(find<QLabel>(u"advanced-settings-clear-before-confirm-message"_s)->text(),
                 u"将清除 "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) +
                     u" 之前的回复定位缓存。"_s);
        confirm->confirmButton()->click();
        QTRY_COMPARE(snackText(), u"已清理 0 条回复定位缓存。"_s);
    }

    void emotionUpdateWithoutAPathOpensNoDialog()
    {
        openPage();
        auto* tile = find<SettingsActionTile>(u"advanced-settings-emotion-update"_s);
        QCOMPARE(tile->subtitle(), u"请先设置自定义表情配置文件路径。"_s);
        Q_EMIT tile->tapped();
        // Waiting for the message first shows that the tap has been handled, which gives the check
        // for a missing dialog its meaning.
        QTRY_COMPARE(snackText(), u"请先设置自定义表情配置文件路径。"_s);
        QVERIFY(!find<ConfirmDialog>(u"advanced-settings-emotion-update-confirm-dialog"_s));
        Q_EMIT find<SettingsActionTile>(u"advanced-settings-emotion-file"_s)->tapped();
        EmotionConfigFileActionDialog* dialog = nullptr;
        QTRY_VERIFY(
            (dialog = find<EmotionConfigFileActionDialog>(u"emotion-config-file-dialog"_s)));
        // The built-in button leads to a different text, so the wait below cannot be satisfied by
        // the earlier message.
        dialog->findChild<QPushButton*>(u"emotion-config-file-dialog-built-in"_s)->click();
        QTRY_COMPARE(snackText(), u"已恢复内置表情配置。"_s);
    }
};

QTEST_MAIN(TestAdvancedSettingsPage)
#include "test_advanced_settings_page.moc"
