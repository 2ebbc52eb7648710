/*
 * Builds the advanced settings page as a column of cards and keeps them in step with the stored
 * settings. Values travel by two routes: chips and switches are bound straight to the settings
 * model, while sliders and action tiles go through the page's own view model, which is given
 * callbacks for the dialogs it needs. When that view model reports a change, sync() rewrites
 * subtitles, sliders and value labels and adds or removes the jump log folder tile. Two sliders
 * work in coarser units than the setting, so the factors in the constructor and in sync() must
 * match.
 */
#include "pages/settings/advanced_settings_page.h"

#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "viewModels/settings/advanced_settings_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/bind_setting.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/scroll_safe_slider.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/advanced_settings_dialogs.h"
#include "widgets/settings/jump_log_directory_tile.h"
#include "widgets/settings/settings_icons.h"
#include "widgets/settings/settings_page_body.h"
#include "widgets/settings/settings_panel.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

using Question = AdvancedSettingsViewModel::Question;

// An outlined card holding a column.
SettingsPanel* card(const QString& key, QVBoxLayout*& column)
{
    auto* panel = new SettingsPanel(SettingsPanel::Look::outlined);
    panel->setObjectName(QStringLiteral("advanced-settings-") + key);
    // Returned through the reference parameter so the caller can fill it. The panel owns the
    // layout, and widgets added to it become the panel's children.
    column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    return panel;
}

// Bold text is used for the short values at the right of a card header and does not wrap; other
// text does. With variant set, the text takes the quieter of the two surface colours.
QLabel* styledText(const QString& text, TextRole role, bool variant, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(!bold);
    // The callback is tied to the label, which is also the widget whose theme is looked up, so
    // callers need not restyle it.
    followTheme(label, [label, role, variant, bold] {
        QFont font = PelorandThemeContext::font(label, role);
        // Set in both cases on purpose to note: setBold(false) gives normal weight, even if the
        // theme's font for this role is heavier.
        font.setBold(bold);
        label->setFont(font);
        const ColorScheme s = PelorandThemeContext::colorScheme(label);
        setTextColor(label, variant ? s.onSurfaceVariant : s.onSurface);
    });
    return label;
}

// Icon, title and, at the right, the current value in bold.
QHBoxLayout* cardHeader(appIcons::Glyph icon, const QString& title, QLabel* value)
{
    // The row has no parent yet; the caller must add it to a card's column, which then takes over
    // its widgets.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(icon, 22, [](const ColorScheme& s) { return s.primary; }));
    // The stretch of 1 gives the title the spare width and so pushes the value to the right edge.
    row->addWidget(styledText(title, TextRole::titleSmall, false), 1);
    row->addWidget(value);
    return row;
}

// The warning at the top: a tinted box with an icon and the sentence.
class AdvancedWarningBox final : public QWidget {
public:
    AdvancedWarningBox()
    {
        setObjectName(QStringLiteral("advanced-settings-warning"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(new GlyphIcon(settingsIcons::alertOutline, 22,
                                     [](const ColorScheme& s) { return s.onTertiaryContainer; }));
        auto* text = new QLabel(QStringLiteral("通常不需要手动修改这些设置。"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        // Only the text needs the theme callback. The background is looked up in paintEvent(), and
        // the icon has its own colour function.
        followTheme(this, [this, text] {
            text->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
            setTextColor(text, PelorandThemeContext::colorScheme(this).onTertiaryContainer);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PelorandThemeContext::colorScheme(this).tertiaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// The slider has no parent until a card's layout takes it.
QSlider* stepSlider(int minimum, int maximum)
{
    auto* slider = new ScrollSafeSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    // Qt's default page step is 10, which would cross a third of a 2 to 30 range at one press.
    // With 1, each key press or groove click moves a single step.
    slider->setPageStep(1);
    return slider;
}

} // namespace

AdvancedSettingsPage::AdvancedSettingsPage(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("高级设置"), parent)
    , m_settings(context.read<AppSettingsViewModel>())
{
    setObjectName(QStringLiteral("advanced-settings-page"));
    // Made before the cards because their tap handlers and the connections below use it. It is a
    // child of the page.
    m_model =
        new AdvancedSettingsViewModel(AdvancedSettingsViewModel::dependenciesFrom(context), this);

    auto* body = new SettingsPageBody;
    body->addPart(new AdvancedWarningBox);
    body->addPart(buildApiCard());
    body->addPart(buildEmotionCard());
    body->addPart(buildIntervalCard());
    // The budget slider holds the setting itself, from 3 to 40 pages, with no factor.
    m_budget = stepSlider(3, 40);
    body->addPart(buildSliderCard(QStringLiteral("probe-budget"), settingsIcons::tune,
                                  QStringLiteral("回复定位总探测预算"),
                                  QStringLiteral("控制单次跳转前最多探测的帖子页数。"),
                                  QStringLiteral("默认值：15。"), m_budget, m_budgetValue));
    // Positions stand for tens: 2 to 30 means a stride of 20 to 300, and the default of 100 named
    // below is position 10.
    m_stride = stepSlider(2, 30);
    body->addPart(buildSliderCard(QStringLiteral("coarse-stride"), settingsIcons::scaleBalance,
                                  QStringLiteral("回复定位粗探步长"),
                                  QStringLiteral("控制粗探阶段每次探测的页数间隔。"),
                                  QStringLiteral("默认值：100。"), m_stride, m_strideValue));
    // Positions stand for blocks of 64: 1 to 64 means 64 to 4096 entries, and the default of 1024
    // named below is position 16.
    m_cacheLimit = stepSlider(1, 64);
    body->addPart(buildSliderCard(QStringLiteral("cache-limit"), settingsIcons::database,
                                  QStringLiteral("回复定位缓存上限"),
                                  QStringLiteral("控制最多保留多少条回复定位缓存记录。"),
                                  QStringLiteral("默认值：1024。"), m_cacheLimit, m_cacheValue));
    body->addPart(buildSwitchCard());
    body->addPart(buildCacheCard());
    setBody(body);

    // The model is the receiver of these three connections, so they end when it is destroyed.
    connect(m_budget, &QSlider::valueChanged, m_model,
            [this](int value) { m_model->setProbeBudget(value); });
    // Undoes the division by 10 in sync(): position 12 is stored as 120.
    connect(m_stride, &QSlider::valueChanged, m_model,
            [this](int value) { m_model->setCoarseProbeStride(value * 10.0); });
    // Undoes the division by 64 in sync(): position 16 is stored as 1024.
    connect(m_cacheLimit, &QSlider::valueChanged, m_model,
            [this](int value) { m_model->setCacheMaxEntries(value * 64.0); });
    connect(m_model, &ChangeNotifier::changed, this, &AdvancedSettingsPage::sync);
    connect(m_model, &AdvancedSettingsViewModel::messageRequested, this,
            [this](const QString& message) {
                // The message on display is hidden first so that the newest one takes its place.
                // There may be no host above this page, hence the check.
                if (SnackBarHost* host = SnackBarHost::of(this)) {
                    host->hideCurrentSnackBar();
                }
                showFloatingSnackBar(this, message);
            });
    // Must follow the building of the cards, since sync() uses their tiles, sliders and labels
    // without null checks.
    sync();
}

AdvancedSettingsPage::~AdvancedSettingsPage()
{
    // The model is a child and would be deleted by the base class later; it is disposed of while
    // the page's members still exist.
    m_model->dispose();
}

QWidget* AdvancedSettingsPage::buildApiCard()
{
    QVBoxLayout* column = nullptr;
    SettingsPanel* panel = card(QStringLiteral("api"), column);
    m_apiTile = new SettingsActionTile(SettingsActionTile::icon(settingsIcons::cloudOutline),
                                       QStringLiteral("API 请求版本号"), QString());
    m_apiTile->setObjectName(QStringLiteral("advanced-settings-api-version"));
    // The model may call the dialog callback after this page is gone. A QPointer turns null then,
    // and the callback answers with no value in place of opening a dialog on a dead parent.
    QPointer<AdvancedSettingsPage> page(this);
    connect(m_apiTile, &TappableCard::tapped, this, [this, page] {
        // The current text is taken by value, so the coroutine has its own copy while the dialog
        // is open.
        m_model->editApiVersion([page](QString current) -> QCoro::Task<std::optional<QString>> {
            if (!page) {
                co_return std::nullopt;
            }
            co_return co_await ApiVersionOverrideDialog::ask(page, current);
        });
    });
    column->addWidget(m_apiTile);
    return panel;
}

QWidget* AdvancedSettingsPage::buildEmotionCard()
{
    QVBoxLayout* column = nullptr;
    SettingsPanel* panel = card(QStringLiteral("emotions"), column);
    m_emotionFileTile =
        new SettingsActionTile(SettingsActionTile::icon(settingsIcons::fileDocumentOutline),
                               QStringLiteral("自定义表情配置文件"), QString());
    m_emotionFileTile->setObjectName(QStringLiteral("advanced-settings-emotion-file"));
    m_emotionUpdateTile = new SettingsActionTile(SettingsActionTile::icon(appIcons::download),
                                                 QStringLiteral("更新表情配置文件"), QString());
    m_emotionUpdateTile->setObjectName(QStringLiteral("advanced-settings-emotion-update"));
    auto* clear = new SettingsActionTile(
        SettingsActionTile::icon(settingsIcons::broom), QStringLiteral("清除表情缓存"),
        QStringLiteral("删除已缓存的表情图片，后续打开表情面板时会重新下载。"));
    clear->setObjectName(QStringLiteral("advanced-settings-emotion-cache"));
    QPointer<AdvancedSettingsPage> page(this);
    // The handler only passes the question on: the dialog returns the chosen action and the model
    // carries it out.
    connect(m_emotionFileTile, &TappableCard::tapped, this, [this, page] {
        m_model->chooseEmotionConfigFile(
            [page]() -> QCoro::Task<std::optional<EmotionConfigFileActionDialog::Action>> {
                if (!page) {
                    co_return std::nullopt;
                }
                co_return co_await EmotionConfigFileActionDialog::ask(page);
            });
    });
    // The page supplies the way to ask for confirmation together with the request. The update and
    // the cache clearing use different dialog names, so the two can be told apart.
    connect(m_emotionUpdateTile, &TappableCard::tapped, this, [this] {
        m_model->updateEmotionConfigFromRemote(ConfirmDialog::asker<Question>(
            this, QStringLiteral("advanced-settings-emotion-update-confirm")));
    });
    connect(clear, &TappableCard::tapped, this, [this] {
        m_model->clearEmotionCache(ConfirmDialog::asker<Question>(
            this, QStringLiteral("advanced-settings-emotion-cache-confirm")));
    });
    column->addWidget(m_emotionFileTile);
    column->addWidget(settingsDivider());
    column->addWidget(m_emotionUpdateTile);
    column->addWidget(settingsDivider());
    column->addWidget(clear);
    return panel;
}

QWidget* AdvancedSettingsPage::buildIntervalCard()
{
    QVBoxLayout* column = nullptr;
    SettingsPanel* panel = card(QStringLiteral("video-interval"), column);
    // Left empty here; sync() fills it from the model's text for the chosen interval.
    m_intervalValue = styledText(QString(), TextRole::titleSmall, false, true);
    m_intervalValue->setObjectName(QStringLiteral("advanced-settings-video-interval-value"));
    column->addLayout(cardHeader(appIcons::clockOutline, QStringLiteral("视频上传配置后台刷新周期"),
                                 m_intervalValue));
    column->addWidget(styledText(
        QStringLiteral("用于控制启动后或上传前静默刷新视频上传配置缓存的最短间隔；若上传时收到 "
                       "481，仍会立即强制刷新一次。"),
        TextRole::bodySmall, true));
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<std::pair<QAbstractButton*, int>> chips;
    // One chip is made for each interval the view model lists, so a new interval needs no change
    // here. The hours go into the object name, so a 72-hour chip's name ends in "interval-72".
    for (int hours : AdvancedSettingsViewModel::videoConfigIntervals) {
        auto* chip = new ChoiceChip(
            AdvancedSettingsViewModel::formatVideoUploadConfigRefreshIntervalHours(hours));
        chip->setObjectName(QStringLiteral("advanced-settings-video-upload-config-interval-") +
                            QString::number(hours));
        flow->addWidget(chip);
        chips.append({chip, hours});
    }
    // Called after the loop because the binding takes the finished list of chips with their hours.
    // It replaces a click handler for each chip.
    bindSetting<AppSettingsField::videoUploadConfigRefreshIntervalHours>(chips, m_settings);
    column->addWidget(wrap);
    column->addWidget(styledText(QStringLiteral("默认值：3 天。"), TextRole::bodySmall, true));
    return panel;
}

QWidget* AdvancedSettingsPage::buildSliderCard(const QString& key, appIcons::Glyph icon,
                                               const QString& title, const QString& line,
                                               const QString& defaultLine, QSlider* slider,
                                               QLabel*& value)
{
    QVBoxLayout* column = nullptr;
    SettingsPanel* panel = card(key, column);
    // The new label is stored through the reference into the caller's member, which is how sync()
    // finds it later. The key names three objects: "probe-budget" gives the card its name, and
    // with "-value" and "-slider" added it names the label and the slider.
    value = styledText(QString(), TextRole::titleSmall, false, true);
    value->setObjectName(QStringLiteral("advanced-settings-") + key + QStringLiteral("-value"));
    slider->setObjectName(QStringLiteral("advanced-settings-") + key + QStringLiteral("-slider"));
    // The visible title is a separate label, so the slider needs the text itself for screen
    // readers.
    slider->setAccessibleName(title);
    column->addLayout(cardHeader(icon, title, value));
    column->addWidget(styledText(line, TextRole::bodySmall, true));
    column->addWidget(slider);
    column->addWidget(styledText(defaultLine, TextRole::bodySmall, true));
    return panel;
}

QWidget* AdvancedSettingsPage::buildSwitchCard()
{
    QVBoxLayout* column = nullptr;
    SettingsPanel* panel = card(QStringLiteral("switches"), column);
    // Remembered because sync() later adds the jump log folder tile to the end of this same
    // column.
    m_switchColumn = column;
    auto* probe = new SettingsSwitchTile(QStringLiteral("自动探测主贴推荐状态"),
                                         QStringLiteral("开启后帖子页会切换到自动探测模式。"));
    probe->setObjectName(QStringLiteral("advanced-settings-auto-probe-recommend"));
    // Bound directly to the setting, so this switch needs no line in sync().
    bindSetting<AppSettingsField::autoProbeThreadRecommendStatus>(probe->toggle(), m_settings);
    auto* logs = new SettingsSwitchTile(QStringLiteral("生成跳转日志"),
                                        QStringLiteral("记录回复跳转到详情页时的定位计算过程。"));
    logs->setObjectName(QStringLiteral("advanced-settings-jump-logs"));
    bindSetting<AppSettingsField::generateJumpLogs>(logs->toggle(), m_settings);
    column->addWidget(probe);
    column->addWidget(settingsDivider());
    column->addWidget(logs);
    return panel;
}

QWidget* AdvancedSettingsPage::buildCacheCard()
{
    QVBoxLayout* column = nullptr;
    SettingsPanel* panel = card(QStringLiteral("locate-cache"), column);
    auto* before =
        new SettingsActionTile(SettingsActionTile::icon(settingsIcons::calendar),
                               QStringLiteral("清除指定日期前的回复定位缓存"), QString());
    before->setObjectName(QStringLiteral("advanced-settings-clear-locate-cache-before"));
    // The tile is made with an empty subtitle, and hiding the label keeps it from taking up a
    // blank line.
    before->subtitleLabel()->hide();
    auto* all = new SettingsActionTile(SettingsActionTile::icon(appIcons::deleteIcon),
                                       QStringLiteral("清除所有回复定位缓存"), QString());
    all->setObjectName(QStringLiteral("advanced-settings-clear-locate-cache-all"));
    all->subtitleLabel()->hide();
    QPointer<AdvancedSettingsPage> page(this);
    connect(before, &TappableCard::tapped, this, [this, page] {
        // The model receives both steps: a day picker, limited to the first and last day the model
        // passes in, and a confirmation. As with the other dialogs, a vanished page yields no day.
        m_model->clearReplyLocateCacheBeforeDay(
            [page](QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
                if (!page) {
                    co_return std::nullopt;
                }
                co_return co_await DayPickerDialog::ask(page, first, last);
            },
            ConfirmDialog::asker<Question>(
                this, QStringLiteral("advanced-settings-clear-before-confirm")));
    });
    // No day is needed here, so the model gets only the confirmation.
    connect(all, &TappableCard::tapped, this, [this] {
        m_model->clearAllReplyLocateCache(ConfirmDialog::asker<Question>(
            this, QStringLiteral("advanced-settings-clear-all-confirm")));
    });
    column->addWidget(before);
    column->addWidget(settingsDivider());
    column->addWidget(all);
    return panel;
}

void AdvancedSettingsPage::sync()
{
    // The numbers come straight from the settings, while the subtitles and the interval text come
    // ready-made from the view model.
    const AppSettings& current = m_settings.settings();
    m_apiTile->setSubtitle(m_model->apiVersionSubtitle());
    m_emotionFileTile->setSubtitle(m_model->emotionFileSubtitle());
    m_emotionUpdateTile->setSubtitle(m_model->emotionUpdateSubtitle());
    m_intervalValue->setText(m_model->videoConfigIntervalText());
    {
        // Setting a slider would otherwise emit valueChanged and write the rounded position back.
        // A stored stride of 105 gives position 10, which would be saved as 100. The blockers last
        // only for this block, so the user's own moves are reported again afterwards.
        const QSignalBlocker quietBudget(m_budget);
        const QSignalBlocker quietStride(m_stride);
        const QSignalBlocker quietCache(m_cacheLimit);
        m_budget->setValue(current.replyLocateTotalProbeBudget());
        // The slider takes whole positions, so a stride between two steps is shown at the lower
        // one.
        m_stride->setValue(current.replyLocateCoarseProbeStride() / 10);
        m_cacheLimit->setValue(current.replyLocateCacheMaxEntries() / 64);
    }
    // Taken from the settings and not from the sliders, so a value that falls between steps or
    // outside a slider's range is still shown exactly.
    m_budgetValue->setText(QString::number(current.replyLocateTotalProbeBudget()));
    m_strideValue->setText(QString::number(current.replyLocateCoarseProbeStride()));
    m_cacheValue->setText(QString::number(current.replyLocateCacheMaxEntries()));
    // The folder tile shows while the jump log is on; each appearance resolves anew.
    if (m_model->generatesJumpLogs() && !m_jumpLogTile) {
        // The folder is resolved by a coroutine that the tile may start after the model is gone;
        // it then returns an empty string.
        QPointer<AdvancedSettingsViewModel> model(m_model);
        m_jumpLogTile = new JumpLogDirectoryTile([model]() -> QCoro::Task<QString> {
            if (!model) {
                co_return QString();
            }
            co_return co_await model->resolveJumpLogDirectory();
        });
        // Goes below the jump log switch, the last widget buildSwitchCard() put in the column.
        m_switchColumn->addWidget(m_jumpLogTile);
    } else if (!m_model->generatesJumpLogs() && m_jumpLogTile) {
        // Deleting the widget also takes it out of the column's layout, so no separate removal is
        // needed.
        delete m_jumpLogTile;
    }
}
