/*
 * Lays out the user's own page as one scrolling column and keeps it in step with its view model.
 * Each change of the model runs sync(), which hands the whole state to the header card, the two
 * entry grids and the coin card. Taps go the other way: the grids report an entry id to
 * openEntry(), the header card calls runHeaderAction(), and both end in a navigation call, except
 * for the drafts entry, which opens an overlay held in m_placeholder. Widths are worked out by
 * relayout(), which the content sizer calls back.
 */
#include "pages/user/me_page.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/gift/hcoin_asset_view_model.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"
#include "viewModels/user/me_page_view_model.h"
#include "widgets/common/notched_section.h"
#include "widgets/common/overlay_page.h"
#include "widgets/common/scroll_content_sizer.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/user/hcoin_asset_card.h"
#include "widgets/user/me_feature_grid.h"
#include "widgets/user/me_feature_placeholder_page.h"
#include "widgets/user/me_header_card.h"
#include "widgets/user/user_page_icons.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSidePadding = 16;
constexpr int kTopPadding = 12;
constexpr int kBottomPadding = 24;
constexpr int kHeaderGap = 24;
constexpr int kSectionGap = 20;

const QString kDraftsTitle = QStringLiteral("草稿箱");
const QString kDraftsStatus = QStringLiteral("占位入口");
const QString kDraftsDescription =
    QStringLiteral("这里后续会集中管理未发布的帖子和回复草稿，方便继续编辑。");

} // namespace

// Members are initialised in the order the class declares them, so m_content exists by the time
// m_column installs itself as its layout. The declarations of those two must keep that order.
MePage::MePage(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("我的"), parent)
    , m_model(new MePageViewModel(context.tryRead<CurrentUserIdentityController>(),
                                  context.tryRead<CurrentUserProfileViewModel>(),
                                  context.tryRead<UnreadMessageBadgeViewModel>(), this))
    , m_scroll(new QScrollArea)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_header(new MeHeaderCard(context.tryRead<ImageLoader>()))
    , m_accountSection(new NotchedSection(QStringLiteral("账户")))
    , m_activitySection(new NotchedSection(QStringLiteral("互动与记录")))
    , m_assetSection(new NotchedSection(QStringLiteral("礼物")))
    , m_accountGrid(new MeFeatureGrid)
    , m_activityGrid(new MeFeatureGrid)
    , m_coins(new HcoinAssetCard(HcoinAssetViewModel::fromContext(context)))
{
    setObjectName(QStringLiteral("me-page"));
    m_accountSection->setObjectName(QStringLiteral("me-section-account"));
    m_activitySection->setObjectName(QStringLiteral("me-section-activity"));
    m_assetSection->setObjectName(QStringLiteral("me-section-assets"));
    m_accountSection->setBody(m_accountGrid);
    m_activitySection->setBody(m_activityGrid);
    m_assetSection->setBody(m_coins);

    m_column->setSpacing(0);
    m_column->addWidget(m_header);
    m_column->addSpacing(kHeaderGap);
    m_column->addWidget(m_accountSection);
    m_column->addSpacing(kSectionGap);
    m_column->addWidget(m_activitySection);
    m_column->addSpacing(kSectionGap);
    m_column->addWidget(m_assetSection);
    // The stretch takes up spare height, so that on a tall window the sections stay together at
    // the top.
    m_column->addStretch(1);
    // The callback sets the column's margins and then calls fit() on this same sizer, so the
    // content is sized with the margins of the current width.
    m_sizer = new ScrollContentSizer(m_scroll, m_content, [this] { relayout(); });
    setBody(m_scroll);

    connect(m_model, &ChangeNotifier::changed, this, &MePage::sync);
    connect(m_header, &TappableCard::tapped, this, &MePage::runHeaderAction);
    connect(m_accountGrid, &MeFeatureGrid::itemTapped, this, &MePage::openEntry);
    connect(m_activityGrid, &MeFeatureGrid::itemTapped, this, &MePage::openEntry);
    connect(m_coins, &HcoinAssetCard::loginRequested, this, [this] {
        detach(AppNavigationExtensions::pushLogin(this), this,
               QStringLiteral("open the login page"));
    });
    connect(m_coins, &HcoinAssetCard::messageRequested, this,
            [this](const QString& message, int maxWidth) {
                // A width of zero or less means the card asks for no limit of its own, and the
                // snack bar's default applies.
                if (maxWidth > 0) {
                    showFloatingSnackBar(this, message, maxWidth);
                } else {
                    showFloatingSnackBar(this, message);
                }
            });
    // The signal reports later changes only, so the first state has to be drawn by hand.
    sync();
}

MePage::~MePage()
{
    m_model->dispose();
}

// m_placeholder is a QPointer, so this turns null by itself once the page has been deleted.
MeFeaturePlaceholderPage* MePage::placeholderPage() const
{
    return m_placeholder;
}

// The ids are what openEntry() compares against. An id changed here alone would leave an entry
// whose tap does nothing. The status labels come from the model, so the list is built afresh on
// each call.
QList<MeFeatureItemData> MePage::accountItems() const
{
    return {
        {QStringLiteral("profile"), QStringLiteral("个人资料"), userPageIcons::accountCircle,
         m_model->profileStatusLabel(), MeFeatureTone::primary},
        {QStringLiteral("settings"), QStringLiteral("设置"), userPageIcons::cog, std::nullopt,
         MeFeatureTone::secondary},
    };
}

QList<MeFeatureItemData> MePage::activityItems() const
{
    return {
        {QStringLiteral("followers"), QStringLiteral("关注"), userPageIcons::accountPlus,
         m_model->followStatusLabel(), MeFeatureTone::primary},
        {QStringLiteral("favorites"), QStringLiteral("收藏"), userPageIcons::bookmark, std::nullopt,
         MeFeatureTone::tertiary},
        {QStringLiteral("drafts"), kDraftsTitle, userPageIcons::noteEditOutline, std::nullopt,
         MeFeatureTone::primary},
    };
}

// Pushes everything without comparing it to what was shown before, so a change of any one value in
// the model needs no special handling here.
void MePage::sync()
{
    MeHeaderCard::State header;
    header.title = m_model->headerTitle();
    header.avatarUrl = m_model->avatarUrl();
    header.signedIn = m_model->isSignedIn();
    header.statusLabel = m_model->statusLabel();
    header.subtitle = m_model->subtitle();
    header.hasAction = m_model->headerAction() != MeHeaderAction::none;
    m_header->setState(header);
    m_accountGrid->setItems(accountItems());
    m_activityGrid->setItems(activityItems());
    m_coins->setAccount(m_model->isSignedIn(), m_model->puid());
}

// Centres the content by widening the side margins. At a viewport width of 800 the content is 768
// and the sides are 16; at 1024 it is min(960, 992) = 960 with sides of 32; at 1400 it stays 960
// with sides of 220.
void MePage::relayout()
{
    const int width = m_scroll->viewport()->width();
    const int content = width >= kWideFrom ? std::min(kMaxContentWidth, width - 2 * kSidePadding)
                                           : width - 2 * kSidePadding;
    const int side = std::max(kSidePadding, (width - content) / 2);
    const QMargins margins(side, kTopPadding, side, kBottomPadding);
    if (m_column->contentsMargins() != margins) {
        m_column->setContentsMargins(margins);
    }
    // Runs even when the margins have not changed, because the content may still need a new size.
    m_sizer->fit();
}

void MePage::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    // The placeholder lies over the page and is not part of the column, so its size has to follow
    // the page by hand.
    overlayPage::fit(m_placeholder, this);
}

// The model decides what a tap means; this only carries it out. The identity passed on has the
// euid first and the puid second, and each case fills just one of them.
void MePage::runHeaderAction()
{
    switch (m_model->headerAction()) {
    case MeHeaderAction::login:
        detach(AppNavigationExtensions::pushLogin(this), this,
               QStringLiteral("open the login page"));
        break;
    case MeHeaderAction::userHomeByEuid:
        // The dereference relies on the model reporting this action only while it has an euid.
        detach(AppNavigationExtensions::pushUserHome(
                   this, {QString::number(*m_model->euid()), std::nullopt}),
               this, QStringLiteral("open the own user home"));
        break;
    case MeHeaderAction::userHomeByPuid:
        detach(AppNavigationExtensions::pushUserHome(this, {std::nullopt, m_model->puid()}), this,
               QStringLiteral("open the own user home"));
        break;
    case MeHeaderAction::none:
        break;
    }
}

// Entries of both grids arrive here, told apart by id; an id that matches no branch is ignored.
// The profile entry takes the same path as a tap on the header card, so the two cannot lead to
// different places.
void MePage::openEntry(const QString& id)
{
    if (id == QLatin1String("profile")) {
        runHeaderAction();
    } else if (id == QLatin1String("settings")) {
        detach(AppNavigationExtensions::pushSettings(this), this,
               QStringLiteral("open the settings"));
    } else if (id == QLatin1String("followers")) {
        if (m_model->isSignedIn()) {
            detach(AppNavigationExtensions::pushFollowers(this), this,
                   QStringLiteral("open the followers"));
        } else {
            detach(AppNavigationExtensions::pushLogin(this), this,
                   QStringLiteral("open the login page"));
        }
    } else if (id == QLatin1String("favorites")) {
        // There is no sign-in check as for the followers, because UserFavoritesPage deals with the
        // signed-out state itself.
        detach(AppNavigationExtensions::pushFavorites(this), this,
               QStringLiteral("open the favourites"));
    } else if (id == QLatin1String("drafts")) {
        openDraftsPlaceholder();
    }
}

void MePage::openDraftsPlaceholder()
{
    // A second tap while the placeholder is showing must not stack another one on top.
    if (m_placeholder && m_placeholder->isVisible()) {
        return;
    }
    // Being a child of this page, the placeholder is deleted with it if it is still open then.
    m_placeholder = new MeFeaturePlaceholderPage(kDraftsTitle, userPageIcons::noteEditOutline,
                                                 kDraftsStatus, kDraftsDescription, this);
    overlayPage::show(m_placeholder, this);
}

bool MePage::interceptBack()
{
    return overlayPage::close(m_placeholder);
}
