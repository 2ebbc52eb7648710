/*
 * Builds the content of the reply chain sheet and ties the view model's stack of levels to one
 * visible level view. Opening a reply's own replies or stepping back changes the stack; its signal
 * then updates the header and replaces the level view, with a picture of the old one fading out on
 * top. Cards get their data and callbacks from sourceConfig and replyConfig, which read the
 * caller's inputs anew at each refresh. Drags on the handle go through m_drag to a share of the
 * height, which applyHeightFraction writes into the host's frame. Closing runs through the host,
 * whose finished signal calls dispose.
 */
#include "widgets/thread/reply_chain/thread_reply_sheet.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/change_notifier.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/gift/reply_gift_sheet.h"
#include "widgets/thread/reply_chain/collapsible_reply_card.h"
#include "widgets/thread/reply_chain/reply_chain_drag_handle.h"
#include "widgets/thread/reply_chain/reply_chain_level_view.h"
#include "widgets/thread/reply_chain/source_reply_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kPanelMaxWidth = 720;
constexpr int kPanelTopGap = 12;
constexpr int kHeaderButtonSize = 40;
constexpr int kHeaderIconSize = 22;

bool s_animationsEnabled = true;

// The old level's last picture, fading out over the new one.
class FadingSnapshot final : public QWidget {
public:
    FadingSnapshot(const QPixmap& picture, int durationMs, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        // Clicks go through the picture to the new level below it while it fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(durationMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
        // The picture removes itself when the fade ends; until then the parent owns it.
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1.0;
};

QToolButton* headerButton(const QString& key, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip text also serves as its name for screen
    // readers. The icon itself is set in applyStyle, as its colour depends on the theme.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(kHeaderButtonSize, kHeaderButtonSize);
    button->setIconSize(QSize(kHeaderIconSize, kHeaderIconSize));
    button->setCursor(Qt::PointingHandCursor);
    setButtonVariant(button, ButtonVariant::text);
    return button;
}

} // namespace

ThreadReplySheet::ThreadReplySheet(AppContext& context, ThreadReplySheetInputs inputs,
                                   ThreadReplyChainViewModel* model, SheetHost* host,
                                   QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_inputs(std::move(inputs))
    , m_host(host)
    , m_model(model)
    , m_handle(new ReplyChainDragHandle(this))
    , m_heightAnimation(new QVariantAnimation(this))
{
    // The sheet takes ownership of the model, so the model lives until the sheet is destroyed,
    // even though dispose is called on it earlier.
    m_model->setParent(this);
    setObjectName(QStringLiteral("thread-reply-sheet-content"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_handle);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 8);
    header->setSpacing(4);
    m_back =
        headerButton(QStringLiteral("thread-reply-sheet-back"), QStringLiteral("返回上一层"), this);
    connect(m_back, &QToolButton::clicked, this, [this] { stepBack(); });
    header->addWidget(m_back, 0, Qt::AlignVCenter);
    m_backSpace = new QWidget(this);
    m_backSpace->setFixedSize(kHeaderButtonSize, kHeaderButtonSize);
    header->addWidget(m_backSpace, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(4, 0, 4, 0);
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("thread-reply-sheet-title"));
    m_title->setTextFormat(Qt::PlainText);
    titles->addWidget(m_title);
    m_subtitle = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
    m_subtitle->setObjectName(QStringLiteral("thread-reply-sheet-subtitle"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);

    m_close =
        headerButton(QStringLiteral("thread-reply-sheet-close"), QStringLiteral("关闭"), this);
    connect(m_close, &QToolButton::clicked, this, &ThreadReplySheet::closeSheet);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("thread-reply-sheet-body"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    connect(m_model, &ThreadReplyChainViewModel::stackChanged, this, [this] {
        updateHeader();
        showCurrentLevel(true);
    });
    // Either notifier may be absent. Lights and gift totals appear on the sub-reply cards only, as
    // sourceConfig fills in neither, so the source card is not refreshed here.
    for (ChangeNotifier* revision :
         {m_inputs.lightRevision.data(), m_inputs.giftTotalRevision.data()}) {
        if (revision) {
            connect(revision, &ChangeNotifier::changed, this, &ThreadReplySheet::refreshCards);
        }
    }
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        // Both kinds of configuration carry the current user's puid, so a change of account has to
        // reach the source card too.
        connect(identity, &ChangeNotifier::changed, this, [this] {
            refreshCards();
            if (m_levelView) {
                m_levelView->refreshSource();
            }
        });
    }

    connect(m_handle, &ReplyChainDragHandle::dragStarted, this, [this] {
        // A height animation still running would go on writing its own values over those of the
        // drag.
        m_heightAnimation->stop();
        m_drag.start();
    });
    connect(m_handle, &ReplyChainDragHandle::dragMoved, this, [this](double delta) {
        // The distance is measured against the host's height, or the window's when there is no
        // host. It is read at each move, so a window resized in mid-drag is taken into account.
        const double available = m_host ? m_host->height() : window()->height();
        if (m_drag.update(delta, available)) {
            applyHeightFraction(m_drag.heightFraction());
        }
    });
    // end has already stored the resting share in m_drag; what is animated here is only the frame
    // on its way there.
    connect(m_handle, &ReplyChainDragHandle::dragEnded, this,
            [this](double velocity) { setHeightFraction(m_drag.end(velocity), true); });
    // The panel stays at the height of the last move.
    connect(m_handle, &ReplyChainDragHandle::dragCancelled, this, [this] { m_drag.cancel(); });

    m_heightAnimation->setDuration(kHeightAnimationMs);
    m_heightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyHeightFraction(value.toDouble()); });

    followTheme(this, [this] { applyStyle(); });
    // The first call gives the host's frame its shape as well as its height. The level view is
    // then made before loading is asked for, so it is there to show the load's progress, and
    // without a cross-fade as there is no old level.
    applyHeightFraction(m_drag.heightFraction());
    updateHeader();
    showCurrentLevel(false);
    detach(m_model->ensureLoaded(m_inputs.sourceReply.pid), m_model,
           QStringLiteral("load the replies of a reply"));
}

ThreadReplySheet::~ThreadReplySheet() = default;

void ThreadReplySheet::setAnimationsEnabled(bool enabled)
{
    // Covers the height animation and the cross-fade here, and passes the switch on to the cards
    // and the source section. It is static, so it holds for every sheet.
    s_animationsEnabled = enabled;
    CollapsibleReplyCard::setAnimationsEnabled(enabled);
    SourceReplySection::setAnimationsEnabled(enabled);
}

void ThreadReplySheet::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont font = PelorandThemeContext::font(this, TextRole::titleMedium);
    font.setWeight(QFont::Bold);
    m_title->setFont(font);
    setTextColor(m_title, scheme.onSurface);
    m_back->setIcon(appIcons::icon(appIcons::arrowLeft, scheme.onSurfaceVariant, kHeaderIconSize));
    m_close->setIcon(appIcons::icon(appIcons::close, scheme.onSurfaceVariant, kHeaderIconSize));
}

// Floor 12 with three replies reads "#12 · author · 3 条回复". Without a floor number, or with one
// below 1, the text starts at the author; a count below 1 reads "暂无回复". The author's text is put
// on a single line first because the label has room for one.
QString ThreadReplySheet::headerSubtitle(const ReplyChainLevel& level)
{
    QString text;
    if (level.floorNumber() && *level.floorNumber() >= 1) {
        text += QLatin1Char('#') + QString::number(*level.floorNumber()) + QStringLiteral(" · ");
    }
    text += text::singleLine(level.sourceReply().meta.author.puname) + QStringLiteral(" · ");
    const int count = level.sourceReply().replyNum;
    text +=
        count < 1 ? QStringLiteral("暂无回复") : QString::number(count) + QStringLiteral(" 条回复");
    return text;
}

void ThreadReplySheet::updateHeader()
{
    // Depth 1 is the reply the sheet was opened for, so there is no level to go back to.
    const bool nested = m_model->depth() > 1;
    m_back->setVisible(nested);
    m_backSpace->setVisible(!nested);
    m_title->setText(nested ? QStringLiteral("查看回复") : QStringLiteral("回复列表"));
    m_subtitle->setDisplayText(headerSubtitle(m_model->currentLevel()));
}

std::optional<QString> ThreadReplySheet::currentPuid() const
{
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        return identity->identity().puid;
    }
    // With no identity controller in the context the cards get no current user, and the sheet
    // works on without one.
    return std::nullopt;
}

ReplyFloorConfig ThreadReplySheet::sourceConfig(const ReplyChainLevel& level) const
{
    ReplyFloorConfig config;
    config.reply = level.sourceReply();
    config.floorNumber = level.floorNumber();
    // No cap of its own: the card takes the width of the column it stands in.
    config.maxContentWidth = std::numeric_limits<double>::infinity();
    // The suffix keeps tags apart when one reply is a sub-reply on one level and the source of the
    // next: the first uses ":reply:" and its pid, the second ":source".
    config.heroTagNamespace =
        QStringLiteral("thread-reply-sheet:") + level.pid() + QStringLiteral(":source");
    config.cardKeyPrefix = QStringLiteral("reply-floor-card");
    // The callback stays unset when the caller gave none. It captures copies of the handler and
    // the reply, not the sheet.
    if (m_inputs.onReport) {
        config.onReportTap = [report = m_inputs.onReport, reply = level.sourceReply()] {
            report(reply);
        };
    }
    // The source card has no action row, so no light, reply or gift callbacks are filled in above.
    config.showActionRow = false;
    config.currentUserPuid = currentPuid();
    return config;
}

// Runs when a card is made and again at each refresh, so the values are those of that moment. Each
// caller's function may be missing; its field then keeps the default, or false for the flags.
ReplyFloorConfig ThreadReplySheet::replyConfig(const ReplyChainLevel& level,
                                               const SingleReplyFloor& reply)
{
    const ThreadReplySheetInputs& in = m_inputs;
    // A reference into the level, used only while this configuration is put together.
    const QSet<QString>& recorded = level.persistedLightedPids();
    ReplyFloorConfig config;
    config.reply = reply;
    config.isLighted = in.isLightedFor && in.isLightedFor(reply, recorded);
    config.isLightPending = in.isLightPendingFor && in.isLightPendingFor(reply);
    config.floorNumber = reply.serverFloorNumber;
    if (in.lightCountFor) {
        config.lightCount = in.lightCountFor(reply);
    }
    if (in.giftTotalTextFor) {
        config.giftTotalText = in.giftTotalTextFor(reply);
    }
    config.isGiftTotalRefreshing =
        in.isGiftTotalRefreshingFor && in.isGiftTotalRefreshingFor(reply);
    if (in.giftTotalRefreshTapFor) {
        config.onGiftTotalRefreshTap = in.giftTotalRefreshTapFor(reply);
    }
    config.maxContentWidth = std::numeric_limits<double>::infinity();
    config.heroTagNamespace =
        QStringLiteral("thread-reply-sheet:") + level.pid() + QStringLiteral(":reply:") + reply.pid;
    config.cardKeyPrefix = QStringLiteral("reply-floor-card");
    if (in.lightTapFor) {
        config.onLightTap = in.lightTapFor(reply, recorded);
    }
    // The cards are children of this sheet: their callbacks never outlive it.
    config.onReplyTap = [this, reply] { handleReplyTap(reply); };
    // Replies without replies of their own get no callback for opening a deeper level. For the
    // others the tap changes the model's stack, and the sheet follows through stackChanged.
    if (reply.replyNum >= 1) {
        config.onViewRepliesTap = [this, reply] { m_model->openReplyChain(reply); };
    }
    config.onGiftTap = [this, reply] { openGiftSheet(reply); };
    if (in.unlightTapFor) {
        config.onUnlightTap = in.unlightTapFor(reply);
    }
    if (in.onReport) {
        config.onReportTap = [report = in.onReport, reply] { report(reply); };
    }
    config.showActionRow = true;
    config.currentUserPuid = currentPuid();
    // The replies on this level answer its source, which already stands at the top, so their quote
    // of that pid is hidden.
    if (in.hideSourceQuote) {
        config.hiddenQuotePid = level.pid();
    }
    return config;
}

// Runs once for each card made, the source card included. The caller's handlers are looked up when
// a signal arrives, so a missing one simply makes the tap do nothing.
void ThreadReplySheet::connectCard(ReplyFloor* card)
{
    connect(card, &ReplyFloor::linkTapped, this, [this](const QString& href) {
        if (m_inputs.onLinkTapped) {
            m_inputs.onLinkTapped(href);
        }
    });
    connect(card, &ReplyFloor::openPhotoGalleryRequested, this,
            [this](const QStringList& urls, int index, const QStringList& saveUrls,
                   const QVariantList& heroTags) {
                if (m_inputs.onOpenPhotoGallery) {
                    m_inputs.onOpenPhotoGallery(urls, index, saveUrls, heroTags);
                }
            });
    connect(card, &ReplyFloor::userHomeRequested, this, [this](const AuthorIdentity& identity) {
        if (m_inputs.onUserHome) {
            m_inputs.onUserHome(identity);
        }
    });
}

// Compares pids to see whether the level on show is still the current one; if so the view is kept,
// with its scroll position and expanded cards. Otherwise a new view is made for the current level.
// The old view is not kept, so stepping back builds that level's view again from the model.
void ThreadReplySheet::showCurrentLevel(bool crossFade)
{
    const QString pid = m_model->currentLevel().pid();
    ReplyChainLevelView* old = m_levelView;
    if (old && old->pid() == pid) {
        return;
    }
    ReplyChainLevelView::Delegate delegate;
    delegate.sourceConfig = [this](const ReplyChainLevel& level) { return sourceConfig(level); };
    delegate.replyConfig = [this](const ReplyChainLevel& level, const SingleReplyFloor& reply) {
        return replyConfig(level, reply);
    };
    delegate.cardMade = [this](ReplyFloor* card) { connectCard(card); };
    // The new view becomes m_levelView before the old one goes, so refreshes from here on reach
    // the new level. The model must hold a level for this pid, as the result is dereferenced
    // unchecked.
    m_levelView =
        new ReplyChainLevelView(m_context, *m_model->level(pid), std::move(delegate), m_body);
    m_body->layout()->addWidget(m_levelView);

    if (old) {
        // The picture has to be taken while the old view is still shown and laid out. It is placed
        // by hand at the old view's position and raised, since it is not part of the body's
        // layout.
        if (crossFade && s_animationsEnabled && old->isVisible()) {
            auto* snapshot = new FadingSnapshot(old->grab(), kCrossFadeMs, m_body);
            snapshot->setGeometry(old->geometry());
            snapshot->show();
            snapshot->raise();
        }
        // Hidden and taken out of the layout at once, because the deletion waits for the event
        // loop and until then the two views would share the body's space.
        old->hide();
        m_body->layout()->removeWidget(old);
        // Later: a tap inside the old level may be what asked for the new one.
        old->deleteLater();
    }
}

void ThreadReplySheet::refreshCards()
{
    if (m_levelView) {
        m_levelView->refreshCards();
    }
}

bool ThreadReplySheet::stepBack()
{
    // True tells the host's back handler that a level was left. Once the sheet is disposed it
    // returns false without touching the model.
    return !m_closed && m_model->back();
}

void ThreadReplySheet::closeSheet()
{
    // Goes through the dialog and not straight to dispose, so every way of closing ends in the
    // same finished signal.
    if (m_host) {
        m_host->reject();
    }
}

void ThreadReplySheet::dispose()
{
    // The widget can outlive its closing. From here on stepBack and openGiftSheet do nothing, gift
    // messages are dropped and the height no longer animates.
    m_closed = true;
    m_heightAnimation->stop();
    m_model->dispose();
}

void ThreadReplySheet::handleReplyTap(const SingleReplyFloor& reply)
{
    // A copy: closing may take the sheet with it.
    const auto onReply = m_inputs.onReply;
    closeSheet();
    if (onReply) {
        onReply(reply);
    }
}

void ThreadReplySheet::openGiftSheet(const SingleReplyFloor& reply)
{
    if (m_closed) {
        return;
    }
    // The message can arrive after this sheet is gone, so the callback holds a guarded pointer and
    // checks it before use.
    const QPointer<ThreadReplySheet> self(this);
    replyGiftSheet::showReplyGiftBottomSheetForReply(
        this, m_context, m_inputs.tid, reply, [self](const QString& message) {
            if (!self || self->m_closed || message.isEmpty()) {
                return;
            }
            // A snack bar still on show gives way to the new message.
            if (SnackBarHost* snackBars = SnackBarHost::of(self)) {
                snackBars->hideCurrentSnackBar();
            }
            showFloatingSnackBar(self, message);
        });
}

void ThreadReplySheet::setHeightFraction(double fraction, bool animate)
{
    m_heightAnimation->stop();
    // The animation starts from the height the frame has now. A release at 0.70 without speed
    // settles at 0.85, so it runs from 0.70 to 0.85. With no host, or no height set yet, current
    // equals fraction and the value is applied directly.
    const double current =
        m_host && m_host->frame().heightFactor > 0 ? m_host->frame().heightFactor : fraction;
    // A hidden sheet jumps to the height, as nobody would see the movement.
    if (!animate || !s_animationsEnabled || current == fraction || !isVisible()) {
        applyHeightFraction(fraction);
        return;
    }
    m_heightAnimation->setStartValue(current);
    m_heightAnimation->setEndValue(fraction);
    m_heightAnimation->start();
}

void ThreadReplySheet::applyHeightFraction(double fraction)
{
    if (!m_host) {
        return;
    }
    // Changes a copy of the host's frame, so fields not named here keep their values. The clamp
    // holds for each caller, drag, animation or first layout, so the frame stays between 0.18 and
    // 0.96.
    SheetHost::Frame frame = m_host->frame();
    frame.maxWidth = kPanelMaxWidth;
    frame.margin = 0;
    frame.topGap = kPanelTopGap;
    frame.squareBottom = true;
    frame.heightFactor = ReplyChainSheetDrag::clampFraction(fraction);
    m_host->setFrame(frame);
}

namespace threadReplySheet {

// Returns null when there is no widget to open over or no model can be made; otherwise the host,
// without waiting for the sheet to be closed.
SheetHost* showThreadReplySheet(QWidget* context, AppContext& appContext,
                                ThreadReplySheetInputs inputs)
{
    if (!context) {
        return nullptr;
    }
    // The model takes what it needs from inputs first, because they are moved into the sheet
    // further down.
    ThreadReplyChainViewModel* model =
        ThreadReplyChainViewModel::fromContext(appContext, inputs.tid, inputs.sourceReply,
                                               inputs.sourceFloorNumber, inputs.loadLightedPids);
    if (!model) {
        qWarning().noquote() << "Failed to open the reply chain: no reply service";
        return nullptr;
    }
    auto* host = new SheetHost(context, QStringLiteral("thread-reply-sheet"));
    host->setBareCard(true);
    host->setAccessibleName(QStringLiteral("回复列表"));
    auto* sheet = new ThreadReplySheet(appContext, std::move(inputs), model, host);
    host->addContent(sheet, 1);
    // The handler is kept by the host and could be called when the sheet is already gone; the
    // guarded pointer then makes it return false.
    host->setBackHandler(
        [sheet = QPointer<ThreadReplySheet>(sheet)] { return sheet && sheet->stepBack(); });
    // The sheet is the connection's context, so the connection ends with it and the plain pointer
    // in the lambda is not used after that.
    QObject::connect(host, &QDialog::finished, sheet, [sheet] { sheet->dispose(); });
    detach(host->openAndWait(), nullptr, QStringLiteral("show the reply chain"));
    return host;
}

} // namespace threadReplySheet
