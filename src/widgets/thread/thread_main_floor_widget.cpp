#include "widgets/thread/thread_main_floor_widget.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_badge.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/author_info_widget.h"
#include "widgets/thread/thread_card_frame.h"
#include "widgets/thread/thread_inline_video_widget.h"
#include "widgets/thread/thread_post_body.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kBorderOpacity = 0.45;
constexpr int kHeaderGap = 12;
constexpr int kPillSpacing = 8;
constexpr int kPillsGap = 12;
constexpr double kDividerOpacity = 0.5;
constexpr int kDividerGap = 14;
constexpr int kVideoGap = 16;
constexpr double kBodyLineHeight = 1.55;

// The thin line between the counters and the post.
class MainDivider final : public QWidget {
public:
    explicit MainDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("thread-main-divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(PelorandThemeContext::colorScheme(this).outlineVariant,
                                           kDividerOpacity));
    }
};

} // namespace

ThreadMainFloorWidget::ThreadMainFloorWidget(AppContext& context, ThreadMain thread,
                                             double maxContentWidth, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_thread(std::move(thread))
    , m_maxContentWidth(maxContentWidth)
{
    setObjectName(QStringLiteral("thread-main-floor-card"));
    auto* card = new ThreadCardFrame(&ColorScheme::surfaceContainerLow, kBorderOpacity, this);
    card->centreIn(this, maxContentWidth);

    auto* content = new QWidget(card);
    content->setObjectName(QStringLiteral("thread-main-content-column"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* author = new AuthorInfoWidget(m_context, m_thread.meta, false, true, content);
    connect(author, &AuthorInfoWidget::userHomeRequested, this,
            &ThreadMainFloorWidget::userHomeRequested);
    column->addWidget(author);
    column->addSpacing(kHeaderGap);

    auto* pills = new FlowLayout(nullptr, kPillSpacing, kPillSpacing);
    const auto addPill = [&](const QString& key, appIcons::Glyph glyph, const QString& text) {
        PillBadge::Look look;
        look.glyph = glyph;
        auto* pill = new PillBadge(text, look, content);
        pill->setObjectName(QStringLiteral("thread-main-pill-") + key);
        pills->addWidget(pill);
    };
    addPill(QStringLiteral("recommend"), appIcons::thumbUpOutline,
            QString::number(m_thread.recommend) + QStringLiteral("推荐"));
    addPill(QStringLiteral("replies"), appIcons::chatOutline,
            QString::number(m_thread.replies) + QStringLiteral("回复"));
    addPill(QStringLiteral("read"), appIcons::eyeOutline,
            QString::number(m_thread.read) + QStringLiteral("浏览"));
    if (m_thread.hasVote) {
        addPill(QStringLiteral("vote"), appIcons::chartBar, QStringLiteral("投票贴"));
    }
    const bool videoThread = m_thread.isVideoThread();
    if (videoThread) {
        addPill(QStringLiteral("video"), appIcons::playCircleOutline, QStringLiteral("视频贴"));
    }
    column->addLayout(pills);
    column->addSpacing(kPillsGap);
    column->addWidget(new MainDivider(content));
    column->addSpacing(kDividerGap);

    m_postBody =
        createThreadPostBody(m_context, m_thread.content, TextRole::bodyLarge, kBodyLineHeight,
                             QStringLiteral("thread-main:") + m_thread.tid, content);
    m_postBody->setObjectName(QStringLiteral("thread-main-content"));
    connect(m_postBody, &PelorandHtmlWidget::linkTapped, this, &ThreadMainFloorWidget::linkTapped);
    connect(m_postBody, &PelorandHtmlWidget::openPhotoGalleryRequested, this,
            &ThreadMainFloorWidget::openPhotoGalleryRequested);
    column->addWidget(m_postBody);

    const auto videoUrl = m_thread.resolvedVideoUrl();
    const auto cover = m_thread.resolvedVideoCover();
    if (videoThread && (videoUrl || cover)) {
        column->addSpacing(kVideoGap);
        column->addWidget(new ThreadInlineVideoWidget(
            m_context, videoUrl, cover, QStringLiteral("thread-main-video-section"),
            QStringLiteral("thread-main-video-play"), content));
    }

    card->column()->addWidget(content);
}

ThreadMainFloorWidget::~ThreadMainFloorWidget() = default;
