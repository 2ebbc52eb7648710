/*
 * Builds the about page from labels and panels and fills them from a view model. The constructor
 * lays out the parts, registers one theme callback for fonts and colours, and connects the model's
 * changed signal to sync(), which copies the name, version and package into the labels. The
 * licences page is made on demand as a child laid over this one, tracked by m_licenses, which the
 * back and resize handlers also use.
 */
#include "pages/settings/about_page.h"

#include "auth/auth_session_manager.h"
#include "navigation/app_link_handler.h"
#include "pages/settings/licenses_page.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "widgets/common/overlay_page.h"
#include "widgets/common/theme_hook.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/settings/settings_icons.h"
#include "widgets/settings/settings_page_body.h"
#include "widgets/settings/settings_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both as the grid column's minimum and as the labels' fixed width, so the values line up
// whatever the label text is.
constexpr int kLabelColumnWidth = 110;

QUrl thanksUrl(AppContext& context)
{
    // Without a session manager in the context, the production endpoints serve as the fallback.
    // The address is worked out once, at construction, so a later change of endpoints does not
    // reach an open page.
    const AuthSessionManager* session = context.tryRead<AuthSessionManager>();
    const ForumEndpoints endpoints = session ? session->endpoints() : ForumEndpoints::production();
    return endpoints.url(endpoints.forumWebHost, QLatin1Char('/') +
                                                     AboutPageViewModel::thanksThreadId +
                                                     QStringLiteral(".html"));
}

} // namespace

// Hands on an empty source, which leaves the package information to the view model's own choice.
AboutPage::AboutPage(AppContext& context, QWidget* parent)
    : AboutPage(context, AboutPageViewModel::PackageInfoSource(), parent)
{}

// The three labels start without a parent. They get one when their layout is installed on a panel,
// so a label left out of the layouts would have no owner.
AboutPage::AboutPage(AppContext& context, AboutPageViewModel::PackageInfoSource source,
                     QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("关于"), parent)
    , m_model(new AboutPageViewModel(std::move(source), thanksUrl(context), this))
    , m_name(new QLabel)
    , m_version(new QLabel)
    , m_package(new QLabel)
{
    setObjectName(QStringLiteral("about-page"));
    m_name->setObjectName(QStringLiteral("about-app-name"));
    m_version->setObjectName(QStringLiteral("about-version"));
    m_package->setObjectName(QStringLiteral("about-package"));

    auto* namePanel = new SettingsPanel(SettingsPanel::Look::filled);
    namePanel->setObjectName(QStringLiteral("about-name-panel"));
    auto* nameColumn = new QVBoxLayout(namePanel);
    nameColumn->setContentsMargins(20, 20, 20, 20);
    nameColumn->setSpacing(8);
    auto* thanks = new QLabel;
    thanks->setObjectName(QStringLiteral("about-thanks"));
    thanks->setTextFormat(Qt::RichText);
    // Both flags are needed for the link to work by mouse and by keyboard; they also replace the
    // default interaction flags.
    thanks->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    thanks->setWordWrap(true);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(thanks);
    // The href in the text is just the placeholder "thanks". The slot ignores it and takes the
    // real address from the model.
    connect(thanks, &QLabel::linkActivated, this, [this] {
        appLinkHandler::handleSupportedAppLinkTap(this, m_model->thanksThreadUrl().toString());
    });

    auto* infoCard = new SettingsPanel(SettingsPanel::Look::outlined);
    infoCard->setObjectName(QStringLiteral("about-info-card"));
    auto* infoColumn = new QVBoxLayout(infoCard);
    infoColumn->setContentsMargins(20, 16, 20, 16);
    infoColumn->setSpacing(0);
    auto* infoTitle = new QLabel(QStringLiteral("应用信息"));
    infoColumn->addWidget(infoTitle);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, kLabelColumnWidth);
    grid->setColumnStretch(1, 1);
    auto* runtime = new QLabel(AboutPageViewModel::runtimeText);
    runtime->setObjectName(QStringLiteral("about-runtime"));
    // The array order is the row order on screen. A new row needs only an entry here, plus its
    // label in the theme callback's value list below.
    const std::pair<QString, QLabel*> rows[] = {
        {QStringLiteral("应用版本"), m_version},
        {QStringLiteral("包名"), m_package},
        {QStringLiteral("运行环境"), runtime},
    };
    QList<QLabel*> rowLabels;
    int row = 0;
    for (const auto& [label, value] : rows) {
        auto* name = new QLabel(label);
        name->setFixedWidth(kLabelColumnWidth);
        // Plain text keeps a version or package string with markup characters from being read as
        // HTML.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1);
        // Kept so that the theme callback can restyle the captions, which are not members.
        rowLabels.append(name);
        ++row;
    }
    infoColumn->addSpacing(8);
    infoColumn->addLayout(grid);

    auto* licenses = new QPushButton(QStringLiteral("查看开源许可"));
    licenses->setObjectName(QStringLiteral("about-licenses-button"));
    setButtonVariant(licenses, ButtonVariant::tonal);
    licenses->setCursor(Qt::PointingHandCursor);
    connect(licenses, &QPushButton::clicked, this, &AboutPage::openLicenses);

    auto* body = new SettingsPageBody;
    body->addPart(namePanel);
    body->addPart(infoCard);
    body->addPart(licenses);
    setBody(body);

    // One callback styles the whole page, so a label added above stays unstyled until it is also
    // handled here.
    followTheme(this, [this, thanks, infoTitle, rowLabels, runtime, licenses] {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        QFont headline = PelorandThemeContext::font(this, TextRole::headlineSmall);
        headline.setBold(true);
        m_name->setFont(headline);
        setTextColor(m_name, s.onSurface);
        thanks->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(thanks, s.onSurfaceVariant);
        // The link colour is written into the HTML, so a new theme means a new text, not just a
        // new palette. The two-argument arg() replaces both places in one pass, so a percent sign
        // in the name is not taken for another placeholder.
        thanks->setText(QStringLiteral("感谢<a href=\"thanks\" style=\"color:%1;\">%2</a>。")
                            .arg(s.primary.name(), AboutPageViewModel::thanksName.toHtmlEscaped()));
        QFont bold = PelorandThemeContext::font(this, TextRole::titleMedium);
        bold.setBold(true);
        infoTitle->setFont(bold);
        setTextColor(infoTitle, s.onSurface);
        for (QLabel* label : rowLabels) {
            label->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
            setTextColor(label, s.onSurfaceVariant);
        }
        for (QLabel* value : {m_version, m_package, runtime}) {
            value->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
            setTextColor(value, s.onSurface);
        }
        licenses->setIcon(appIcons::icon(settingsIcons::gavel, s.onSecondaryContainer));
    });
    // The direct call shows what the model holds now; the connection covers values that arrive
    // later.
    connect(m_model, &ChangeNotifier::changed, this, &AboutPage::sync);
    sync();
}

AboutPage::~AboutPage()
{
    // The model is a child and is deleted by the base class later. It is disposed of here, while
    // the page's own members still exist.
    m_model->dispose();
}

void AboutPage::sync()
{
    m_name->setText(m_model->appName());
    m_version->setText(m_model->versionText());
    m_package->setText(m_model->packageName());
}

void AboutPage::openLicenses()
{
    // A second click while the page is visible does nothing. m_licenses is a QPointer, so it reads
    // null after the page is deleted and a new one can be made.
    if (m_licenses && m_licenses->isVisible()) {
        return;
    }
    // The name and version are read at this moment; the opened page does not follow later changes
    // through sync().
    m_licenses = new LicensesPage(m_model->appName(), m_model->licenseVersion(),
                                  LicensesPage::bundledDirectory(), this);
    overlayPage::show(m_licenses, this);
}

bool AboutPage::interceptBack()
{
    // The result tells the caller whether the back step was used up here.
    return overlayPage::close(m_licenses);
}

void AboutPage::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that this page has its new layout. No layout here holds the
    // licences page, so it must be fitted by hand.
    PageScaffold::resizeEvent(event);
    overlayPage::fit(m_licenses, this);
}
