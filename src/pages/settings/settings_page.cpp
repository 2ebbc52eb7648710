#include "pages/settings/settings_page.h"

#include "auth/auth_session_manager.h"
#include "auth/web_login_profile.h"
#include "navigation/app_navigation_extensions.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/settings/settings_page_view_model.h"
#include "viewModels/settings/settings_slider_rules.h"
#include "widgets/common/bind_setting.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/notched_section.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/media_save_directory_dialog.h"
#include "widgets/settings/settings_icons.h"
#include "widgets/settings/settings_page_body.h"
#include "widgets/settings/settings_sliders.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_tiles.h"
#include "widgets/settings/text_preview_card.h"
#include "widgets/settings/theme_color_entry_chip.h"
#include "widgets/settings/theme_color_preview_dot.h"
#include "widgets/settings/theme_mode_selector.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

using MediaKind = SettingsPageViewModel::MediaKind;

constexpr double kSectionRadius = 24;

// A section of the page: the notched panel with a column body.
NotchedSection* section(const QString& key, const QString& title, QVBoxLayout*& column)
{
    auto* panel = new NotchedSection(title, kSectionRadius);
    panel->setObjectName(QStringLiteral("settings-section-") + key);
    auto* body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    panel->setBody(body);
    return panel;
}

// A heading or note inside a section, styled with the theme.
QLabel* sectionText(const QString& text, TextRole role, bool variant)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    followTheme(label, [label, role, variant] {
        label->setFont(PelorandThemeContext::font(label, role));
        const ColorScheme scheme = PelorandThemeContext::colorScheme(label);
        setTextColor(label, variant ? scheme.onSurfaceVariant : scheme.onSurface);
    });
    return label;
}

} // namespace

SettingsPage::SettingsPage(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("设置"), parent)
    , m_settings(context.read<AppSettingsViewModel>())
{
    setObjectName(QStringLiteral("settings-page"));
    AppContext* contextPointer = &context;
    m_model = new SettingsPageViewModel(
        m_settings, context.read<AuthSessionManager>(),
        [contextPointer]() -> WebLoginCookieManager* {
            // Reading the profile would create it; one that was never created, or whose web
            // engine never started, holds no cookies.
            if (!contextPointer->isCreated(typeid(WebLoginProfile))) {
                return nullptr;
            }
            WebLoginProfile* profile = contextPointer->tryRead<WebLoginProfile>();
            return profile && profile->isStarted() ? &profile->cookieMirror() : nullptr;
        },
        this);

    auto* body = new SettingsPageBody;
    body->addPart(buildAppearance());
    body->addPart(buildFontScales());
    body->addPart(buildImages());
    body->addPart(buildMessages());
    body->addPart(buildReading());
    body->addPart(buildReply());
    body->addPart(buildSaving());
    body->addPart(buildAbout());
    body->addPart(buildAccount());
    setBody(body);

    connect(m_model, &ChangeNotifier::changed, this, &SettingsPage::sync);
    connect(m_model, &SettingsPageViewModel::messageRequested, this,
            [this](const QString& message) {
                if (SnackBarHost* host = SnackBarHost::of(this)) {
                    host->hideCurrentSnackBar();
                }
                showFloatingSnackBar(this, message);
            });
    connect(m_model, &SettingsPageViewModel::advancedSettingsRequested, this, [this] {
        detach(AppNavigationExtensions::pushAdvancedSettings(this), this,
               QStringLiteral("open the advanced settings"));
    });
    followTheme(this, [this] { syncPreview(); });
    sync();
}

SettingsPage::~SettingsPage()
{
    m_model->dispose();
}

QWidget* SettingsPage::buildAppearance()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("appearance"), QStringLiteral("外观"), column);
    column->addWidget(sectionText(QStringLiteral("主题模式"), TextRole::titleSmall, false));
    auto* modes = new ThemeModeSelector;
    modes->setObjectName(QStringLiteral("settings-theme-mode-selector"));
    bindSetting<AppSettingsField::themePreference>(modes->options(), m_settings);
    column->addWidget(modes, 0, Qt::AlignHCenter);

    m_colorDot = new ThemeColorPreviewDot(QColor());
    m_colorChip = new ThemeColorEntryChip;
    m_colorChip->setObjectName(QStringLiteral("settings-theme-colors-current-chip"));
    m_colorTile =
        new SettingsActionTile(m_colorDot, QStringLiteral("主题色"), QString(), m_colorChip);
    m_colorTile->setObjectName(QStringLiteral("settings-theme-colors-entry"));
    connect(m_colorTile, &TappableCard::tapped, this, [this] {
        detach(AppNavigationExtensions::pushThemeColors(this), this,
               QStringLiteral("open the theme colours"));
    });
    column->addWidget(m_colorTile);
    return panel;
}

QWidget* SettingsPage::buildFontScales()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("font"), QStringLiteral("字号"), column);
    auto* content = new FontScaleSlider(settingsIcons::formatText, QStringLiteral("正文字号"));
    content->setObjectName(QStringLiteral("settings-content-font-scale"));
    bindSetting<AppSettingsField::contentFontScale>(content->slider(), m_settings,
                                                    settingsSliders::kFractionStepsPerUnit);
    auto* title = new FontScaleSlider(settingsIcons::formatTitle, QStringLiteral("标题字号"));
    title->setObjectName(QStringLiteral("settings-title-font-scale"));
    bindSetting<AppSettingsField::titleFontScale>(title->slider(), m_settings,
                                                  settingsSliders::kFractionStepsPerUnit);
    auto* meta = new FontScaleSlider(settingsIcons::tagOutline, QStringLiteral("辅助字号"));
    meta->setObjectName(QStringLiteral("settings-meta-font-scale"));
    bindSetting<AppSettingsField::metaFontScale>(meta->slider(), m_settings,
                                                 settingsSliders::kFractionStepsPerUnit);
    m_preview = new TextPreviewCard;
    for (QWidget* part : std::initializer_list<QWidget*>{content, title, meta, m_preview}) {
        column->addWidget(part);
    }
    return panel;
}

QWidget* SettingsPage::buildImages()
{
    using namespace settingsSliders;
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("images"), QStringLiteral("图片"), column);
    QLabel* note = sectionText(QStringLiteral("控制浏览态和编辑器中的大图初始缩小策略。"),
                               TextRole::bodySmall, true);
    note->setObjectName(QStringLiteral("settings-images-note"));
    column->addWidget(note);
    auto* trigger = new ImageWidthFactorSlider(
        appIcons::arrowExpand, QStringLiteral("大图触发倍率"),
        QStringLiteral("当图片渲染后的最长边超过当前卡片宽度的此倍率时，会先按比例缩小显示。"),
        kTriggerMinimum, kTriggerMaximum);
    trigger->setObjectName(QStringLiteral("settings-image-shrink-trigger"));
    bindSetting<AppSettingsField::imageShrinkTriggerWidthFactor>(trigger->slider(), m_settings,
                                                                 kFractionStepsPerUnit);
    auto* target = new ImageWidthFactorSlider(
        appIcons::imageOutline, QStringLiteral("缩小目标倍率"),
        QStringLiteral(
            "缩小后最长边约为当前卡片宽度的此倍率，首次点击图片会还原到未缩小时的尺寸。"),
        kTargetMinimum, kTargetMaximum);
    target->setObjectName(QStringLiteral("settings-image-shrink-target"));
    bindSetting<AppSettingsField::imageShrinkTargetWidthFactor>(target->slider(), m_settings,
                                                                kFractionStepsPerUnit);
    column->addWidget(trigger);
    column->addWidget(target);
    column->addWidget(
        sectionText(QStringLiteral("默认值：触发 1.40x 卡片宽度，目标 0.50x 卡片宽度。"),
                    TextRole::bodySmall, true));
    return panel;
}

QWidget* SettingsPage::switchRow(const QString& key, const QString& title, const QString& subtitle)
{
    auto* row = new SettingsSwitchTile(title, subtitle);
    row->setObjectName(key);
    return row;
}

QWidget* SettingsPage::buildMessages()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("messages"), QStringLiteral("消息提醒"), column);
    column->addWidget(sectionText(QStringLiteral("控制主菜单“消息”入口上的多类型未读 badge。"),
                                  TextRole::bodySmall, true));
    column->addWidget(sectionText(QStringLiteral("刷新间隔"), TextRole::titleSmall, false));
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<std::pair<QAbstractButton*, int>> chips;
    for (const auto& option : SettingsPageViewModel::messageBadgeRefreshOptions()) {
        auto* chip = new ChoiceChip(option.label);
        chip->setObjectName(QStringLiteral("settings-message-refresh-") +
                            QString::number(option.seconds));
        flow->addWidget(chip);
        chips.append({chip, option.seconds});
    }
    bindSetting<AppSettingsField::unreadMessageBadgeRefreshIntervalSeconds>(chips, m_settings);
    column->addWidget(wrap);
    m_refreshSummary = sectionText(QString(), TextRole::bodySmall, true);
    m_refreshSummary->setObjectName(QStringLiteral("settings-message-refresh-summary"));
    column->addWidget(m_refreshSummary);
    column->addWidget(sectionText(QStringLiteral("显示哪些提醒"), TextRole::titleSmall, false));

    auto* light = new SettingsSwitchTile(QStringLiteral("点亮/推荐"), QStringLiteral("橙点提示。"));
    light->setObjectName(QStringLiteral("settings-message-badge-light"));
    bindSetting<AppSettingsField::showLightUnreadBadge>(light->toggle(), m_settings);
    auto* follow = new SettingsSwitchTile(QStringLiteral("新增关注"),
                                          QStringLiteral("蓝点提示，当前仅显示提醒。"));
    follow->setObjectName(QStringLiteral("settings-message-badge-follow"));
    bindSetting<AppSettingsField::showFollowUnreadBadge>(follow->toggle(), m_settings);
    auto* reply = new SettingsSwitchTile(QStringLiteral("新回复"), QStringLiteral("红点提示。"));
    reply->setObjectName(QStringLiteral("settings-message-badge-reply"));
    bindSetting<AppSettingsField::showReplyUnreadBadge>(reply->toggle(), m_settings);
    auto* priv = new SettingsSwitchTile(QStringLiteral("私信未读"), QStringLiteral("灰点提示。"));
    priv->setObjectName(QStringLiteral("settings-message-badge-private"));
    bindSetting<AppSettingsField::showPrivateMessageUnreadBadge>(priv->toggle(), m_settings);
    column->addWidget(light);
    for (QWidget* row : std::initializer_list<QWidget*>{follow, reply, priv}) {
        column->addWidget(settingsDivider());
        column->addWidget(row);
    }
    return panel;
}

QWidget* SettingsPage::buildReading()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("reading"), QStringLiteral("阅读"), column);
    auto* collapse =
        new SettingsSwitchTile(QStringLiteral("默认折叠亮回复"),
                               QStringLiteral("在帖子详情第 1 页中默认收起亮回复列表。"));
    collapse->setObjectName(QStringLiteral("settings-default-collapse-lighted-replies"));
    bindSetting<AppSettingsField::defaultCollapseLightedReplies>(collapse->toggle(), m_settings);
    auto* quote =
        new SettingsSwitchTile(QStringLiteral("隐藏楼中楼回复引用原文"),
                               QStringLiteral("子回复引用顶部原始回复时，不在列表中重复展示。"));
    quote->setObjectName(QStringLiteral("settings-hide-reply-sheet-source-quote"));
    bindSetting<AppSettingsField::hideReplySheetSourceQuote>(quote->toggle(), m_settings);
    column->addWidget(collapse);
    column->addWidget(settingsDivider());
    column->addWidget(quote);
    return panel;
}

QWidget* SettingsPage::buildReply()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("reply"), QStringLiteral("回复"), column);
    auto* jump = new SettingsSwitchTile(QStringLiteral("回复成功后自动跳转末页刷新"),
                                        QStringLiteral("关闭时会先弹确认框；开启后将直接跳转。"));
    jump->setObjectName(QStringLiteral("settings-reply-auto-jump"));
    bindSetting<AppSettingsField::autoJumpToLastPageAfterReplySuccess>(jump->toggle(), m_settings);
    column->addWidget(jump);
    return panel;
}

QWidget* SettingsPage::buildSaving()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("saving"), QStringLiteral("保存"), column);
    QPointer<SettingsPage> page(this);
    const auto askFolder = [page](QString title,
                                  QString initial) -> QCoro::Task<std::optional<QString>> {
        if (!page) {
            co_return std::nullopt;
        }
        co_return co_await MediaSaveDirectoryDialog::ask(page, title, initial);
    };
    m_imageFolder = new SettingsActionTile(SettingsActionTile::icon(appIcons::imageOutline),
                                           QStringLiteral("图片默认保存位置"), QString(),
                                           SettingsActionTile::chevron());
    m_imageFolder->setObjectName(QStringLiteral("settings-image-save-directory"));
    connect(m_imageFolder, &TappableCard::tapped, this,
            [this, askFolder] { m_model->editSaveFolder(MediaKind::images, askFolder); });
    m_videoFolder = new SettingsActionTile(SettingsActionTile::icon(appIcons::video),
                                           QStringLiteral("视频默认保存位置"), QString(),
                                           SettingsActionTile::chevron());
    m_videoFolder->setObjectName(QStringLiteral("settings-video-save-directory"));
    connect(m_videoFolder, &TappableCard::tapped, this,
            [this, askFolder] { m_model->editSaveFolder(MediaKind::videos, askFolder); });
    column->addWidget(m_imageFolder);
    column->addWidget(settingsDivider());
    column->addWidget(m_videoFolder);
    return panel;
}

QWidget* SettingsPage::buildAbout()
{
    QVBoxLayout* column = nullptr;
    NotchedSection* panel = section(QStringLiteral("about"), QStringLiteral("关于"), column);
    auto* about = new SettingsActionTile(
        SettingsActionTile::icon(appIcons::informationOutline), QStringLiteral("关于 Pelorand"),
        QStringLiteral("查看 App 版本、包名和开源许可"), SettingsActionTile::chevron());
    about->setObjectName(QStringLiteral("settings-about-entry"));
    connect(about, &TappableCard::tapped, this, [this] {
        detach(AppNavigationExtensions::pushAbout(this), this,
               QStringLiteral("open the about page"));
    });
    auto* advanced = new SettingsActionTile(
        SettingsActionTile::icon(settingsIcons::cogOutline), QStringLiteral("高级设置"),
        QStringLiteral("通常来说不需要手动更改"), SettingsActionTile::chevron());
    advanced->setObjectName(QStringLiteral("settings-advanced-entry"));
    connect(advanced, &TappableCard::tapped, this, [this] {
        m_model->openAdvancedSettings(ConfirmDialog::asker<SettingsPageViewModel::Question>(
            this, QStringLiteral("settings-advanced-confirm")));
    });
    auto* reset = new SettingsActionTile(SettingsActionTile::icon(settingsIcons::restore),
                                         QStringLiteral("恢复默认设置"),
                                         QStringLiteral("重置外观、字号缩放、保存位置和高级设置"));
    reset->setObjectName(QStringLiteral("settings-reset"));
    connect(reset, &TappableCard::tapped, m_model, &SettingsPageViewModel::resetAll);
    column->addWidget(about);
    column->addWidget(advanced);
    column->addWidget(reset);
    return panel;
}

QWidget* SettingsPage::buildAccount()
{
    QVBoxLayout* column = nullptr;
    m_account = section(QStringLiteral("account"), QStringLiteral("账户"), column);
    auto* logout = new QPushButton(QStringLiteral("退出登录"));
    logout->setObjectName(QStringLiteral("settings-logout-button"));
    setButtonVariant(logout, ButtonVariant::filled);
    logout->setCursor(Qt::PointingHandCursor);
    logout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(logout, [logout] {
        logout->setIcon(appIcons::icon(settingsIcons::logout,
                                       PelorandThemeContext::colorScheme(logout).onPrimary));
    });
    connect(logout, &QPushButton::clicked, this, [this] {
        m_model->logout(ConfirmDialog::asker<SettingsPageViewModel::Question>(
            this, QStringLiteral("settings-logout-confirm")));
    });
    column->addWidget(logout);
    return m_account;
}

void SettingsPage::sync()
{
    const AppSettings& current = m_settings.settings();
    const QString colorName = m_model->themeColorName();
    m_colorDot->setColor(current.seedColor());
    m_colorTile->setSubtitle(colorName);
    m_colorChip->setColor(colorName, current.seedColor());
    m_refreshSummary->setText(QStringLiteral("当前：") + m_model->currentRefreshSummary());
    m_imageFolder->setSubtitle(m_model->saveDestination(MediaKind::images));
    m_videoFolder->setSubtitle(m_model->saveDestination(MediaKind::videos));
    m_account->setVisible(m_model->showsAccount());
    syncPreview();
}

void SettingsPage::syncPreview()
{
    const AppSettings& current = m_settings.settings();
    AppThemeInput input;
    input.seedColor = current.seedColor();
    input.contentFontScale = current.contentFontScale();
    input.titleFontScale = current.titleFontScale();
    input.metaFontScale = current.metaFontScale();
    // The brightness the window shows now; the card's parent theme, not its own.
    const auto theme = PelorandThemeContext::theme(this);
    m_preview->setInput(input, theme ? theme->brightness : Brightness::light);
}
