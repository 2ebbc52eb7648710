/*
 * Builds the card of a thread's main post: author, a row of pills with the counters, a divider,
 * the post's body and, for video threads, the inline video. All of it sits in one content widget
 * inside the card frame. setThread() picks between two paths: if just the counters differ,
 * applyCounts() rewrites three pill texts in place; otherwise rebuild() replaces the whole content
 * widget. The pill and body pointers refer to the current content and are renewed by each rebuild.
 */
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

// Whether a card built for one state of the thread shows the other's post as it is: everything
// but the counters is the same.
bool samePost(const ThreadMain& a, const ThreadMain& b)
{
    // The counters recommend, replies and read are left out on purpose, as applyCounts() handles
    // them. Any other field that rebuild() comes to show must be compared here too, or a change to
    // it would leave the old content standing.
    return a.tid == b.tid && a.content == b.content && a.meta == b.meta && a.video == b.video &&
           a.videoCover == b.videoCover && a.hasVideo == b.hasVideo && a.hasVote == b.hasVote;
}

} // namespace

ThreadMainFloorWidget::ThreadMainFloorWidget(AppContext& context, ThreadMain thread,
                                             double maxContentWidth, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_thread(std::move(thread))
    , m_maxContentWidth(maxContentWidth)
    , m_card(new ThreadCardFrame(&ColorScheme::surfaceContainerLow, kBorderOpacity, this))
{
    setObjectName(QStringLiteral("thread-main-floor-card"));
    m_card->centreIn(this, maxContentWidth);
    rebuild();
}

ThreadMainFloorWidget::~ThreadMainFloorWidget() = default;

void ThreadMainFloorWidget::setThread(ThreadMain thread)
{
    // Compared before the move below replaces m_thread. Keeping the content matters beyond speed:
    // a rebuild would also throw away the video widget, and with it a running playback.
    const bool keepContent = samePost(m_thread, thread);
    m_thread = std::move(thread);
    if (keepContent) {
        applyCounts();
    } else {
        rebuild();
    }
}

void ThreadMainFloorWidget::setMaxContentWidth(double maxContentWidth)
{
    m_maxContentWidth = maxContentWidth;
    // A new width goes to the frame alone; the content stays and is laid out again.
    m_card->setMaxContentWidth(maxContentWidth);
}

void ThreadMainFloorWidget::rebuild()
{
    if (m_content) {
        // Later: a tap inside the old content may be what asked for the new one.
        m_content->hide();
        // Everything built below is a child of the content widget and goes with it. Until the
        // deletion runs, the old widget is still in the card's column, but a hidden widget takes
        // no room in a layout.
        m_content->deleteLater();
    }
    m_content = new QWidget(m_card);
    m_content->setObjectName(QStringLiteral("thread-main-content-column"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* author = new AuthorInfoWidget(m_context, m_thread.meta, false, true, m_content);
    connect(author, &AuthorInfoWidget::userHomeRequested, this,
            &ThreadMainFloorWidget::userHomeRequested);
    column->addWidget(author);
    column->addSpacing(kHeaderGap);

    // Made without a parent because addLayout() below hands it to the column. The pills themselves
    // are parented to the content widget directly.
    auto* pills = new FlowLayout(nullptr, kPillSpacing, kPillSpacing);
    const auto addPill = [&](const QString& key, appIcons::Glyph glyph, const QString& text) {
        PillBadge::Look look;
        look.glyph = glyph;
        auto* pill = new PillBadge(text, look, m_content);
        pill->setObjectName(QStringLiteral("thread-main-pill-") + key);
        pills->addWidget(pill);
        return pill;
    };
    // These three start empty and get their text from applyCounts(), so the first build and later
    // updates share one wording.
    m_recommendPill = addPill(QStringLiteral("recommend"), appIcons::thumbUpOutline, QString());
    m_repliesPill = addPill(QStringLiteral("replies"), appIcons::chatOutline, QString());
    m_readPill = addPill(QStringLiteral("read"), appIcons::eyeOutline, QString());
    // Needs all three counter pills to exist, since it uses their pointers unchecked.
    applyCounts();
    // The vote pill keeps no pointer: hasVote is part of samePost(), so a change to it arrives
    // through a rebuild.
    if (m_thread.hasVote) {
        addPill(QStringLiteral("vote"), appIcons::chartBar, QStringLiteral("投票贴"));
    }
    const bool videoThread = m_thread.isVideoThread();
    if (videoThread) {
        addPill(QStringLiteral("video"), appIcons::playCircleOutline, QStringLiteral("视频贴"));
    }
    column->addLayout(pills);
    column->addSpacing(kPillsGap);
    column->addWidget(new MainDivider(m_content));
    column->addSpacing(kDividerGap);

    m_postBody =
        createThreadPostBody(m_context, m_thread.content, TextRole::bodyLarge, kBodyLineHeight,
                             QStringLiteral("thread-main:") + m_thread.tid, m_content);
    m_postBody->setObjectName(QStringLiteral("thread-main-content"));
    connect(m_postBody, &PelorandHtmlWidget::linkTapped, this, &ThreadMainFloorWidget::linkTapped);
    connect(m_postBody, &PelorandHtmlWidget::openPhotoGalleryRequested, this,
            &ThreadMainFloorWidget::openPhotoGalleryRequested);
    column->addWidget(m_postBody);

    const auto videoUrl = m_thread.resolvedVideoUrl();
    const auto cover = m_thread.resolvedVideoCover();
    // A cover without an address is enough to show the section, though its poster then cannot be
    // played. With neither, the gap is left out as well.
    if (videoThread && (videoUrl || cover)) {
        column->addSpacing(kVideoGap);
        column->addWidget(new ThreadInlineVideoWidget(
            m_context, videoUrl, cover, QStringLiteral("thread-main-video-section"),
            QStringLiteral("thread-main-video-play"), m_content));
    }

    m_card->column()->addWidget(m_content);
}

void ThreadMainFloorWidget::applyCounts()
{
    // Plain digits without grouping: 12345 becomes "12345推荐".
    m_recommendPill->setText(QString::number(m_thread.recommend) + QStringLiteral("推荐"));
    m_repliesPill->setText(QString::number(m_thread.replies) + QStringLiteral("回复"));
    m_readPill->setText(QString::number(m_thread.read) + QStringLiteral("浏览"));
}
