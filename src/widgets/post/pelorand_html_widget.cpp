/*
 * Turns the HTML of a post into a column of views: a block builder parses it, and the factory
 * makes a view for each block. A short post is finished within the constructor. A long one is
 * parsed on a worker thread, and its views are then added in timed shares on the widget's own
 * thread until built() is emitted. Taps on links and images come back through the factory's
 * handlers and leave as signals. The factory has to be fully set up before build runs and has to
 * outlive the views.
 */
#include "widgets/post/pelorand_html_widget.h"

#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "utils/html/html_node.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/post_text_theme.h"
#include "widgets/post/rich_text_block.h"

#include <QCoro/QCoroFuture>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

constexpr double kDefaultTriggerWidthFactor = 1.4;
constexpr double kDefaultTargetWidthFactor = 0.5;
// Making the views of a long post, per event loop turn (laying their text out has a budget of
// its own).
constexpr qint64 kBlocksPerTurnMs = 8;

} // namespace

PelorandHtmlWidget::PelorandHtmlWidget(QString html, TextStyle textStyle, QString heroTagNamespace,
                                       QWidget* parent)
    : PelorandHtmlWidget(std::move(html), std::move(textStyle), std::move(heroTagNamespace),
                         Options(), parent)
{}

PelorandHtmlWidget::PelorandHtmlWidget(QString html, TextStyle textStyle, QString heroTagNamespace,
                                       Options options, QWidget* parent)
    : PostBlockColumn(parent)
    , m_html(std::move(html))
    , m_heroTagNamespace(std::move(heroTagNamespace))
    , m_options(options)
    , m_selection(new PostTextSelection(this))
{
    setObjectName(QStringLiteral("pelorand-html-widget"));

    double target = kDefaultTargetWidthFactor;
    double trigger = kDefaultTriggerWidthFactor;
    if (m_options.settings) {
        target = m_options.settings->settings().imageShrinkTargetWidthFactor();
        trigger = m_options.settings->settings().imageShrinkTriggerWidthFactor();
        connect(m_options.settings, &ChangeNotifier::changed, this,
                &PelorandHtmlWidget::applySettings);
    }
    // Stays empty when image taps are off, and the factory is given no handler.
    PelorandHtmlWidgetFactory::ImageTapHandler onTap;
    if (m_options.enableImageTap) {
        onTap = [this](int index) { openPhotoGallery(index); };
    }
    m_factory = std::make_unique<PelorandHtmlWidgetFactory>(
        target, trigger, m_options.enableImageShrink, std::move(onTap));
    m_factory->setImageLoader(m_options.imageLoader);
    m_factory->setAllowLocalImageSources(m_options.allowLocalImageSources);
    m_factory->setPollBuilder(m_options.pollBuilder);
    m_factory->setTextSelection(m_selection);
    m_factory->setLinkTapHandler([this](const QString& href) { Q_EMIT linkTapped(href); });
    // Last, because a short post makes its views right here, with whatever the factory has been
    // given so far.
    build(textStyle);
}

PelorandHtmlWidget::~PelorandHtmlWidget()
{
    // The views call into the factory; they go first.
    clear();
}

// Decides which elements become blocks of their own; an empty claim leaves the element to the
// ordinary handling. For a long post the builder calls this on the worker thread, so it must work
// from the element alone and touch no widget.
PostElementClaim PelorandHtmlWidget::claimCustomElement(const HtmlNode& element)
{
    if (isCardLinkElement(element)) {
        const PelorandCardLinkEmbedData data = buildCardLinkData(element);
        if (!data.hasContent()) {
            return {}; // an ordinary link
        }
        return PostElementClaim::asBlock(
            PostLinkCardContent{data, PostLinkCardContent::Origin::cardLink});
    }
    if (element.isElement(u"dice")) {
        if (const auto dice = rolledDiceOfElement(element)) {
            return PostElementClaim::asBlock(PostDiceContent{*dice});
        }
        // A dice without rolled results is shown as its own markup, in plain text.
        return PostElementClaim::asText(element.outerHtml());
    }
    if (const auto voteId = pollIdOfElement(element)) {
        return PostElementClaim::asBlock(PostPollContent{*voteId});
    }
    return {};
}

void PelorandHtmlWidget::build(const TextStyle& textStyle)
{
    const PostTextStyle style = postTextTheme::style(this, textStyle);
    m_factory->setTextColors(style.colors);
    // The theme's own text colour follows the theme; any other is the caller's to keep.
    if (textStyle.color.isValid() &&
        textStyle.color != PelorandThemeContext::colorScheme(this).onSurface) {
        m_factory->setTextColor(textStyle.color);
    }
    PostBlockBuilder builder(style, m_options.enableCustomElements
                                        ? PostElementHook(&PelorandHtmlWidget::claimCustomElement)
                                        : PostElementHook());
    // A post of exactly the limit is still built at once.
    if (m_html.size() > kInlineBuildCharacters) {
        detach(buildOffThread(std::move(builder)), this, QStringLiteral("build a long post"));
        return;
    }
    BuiltPost post =
        BuiltPost::build(builder, m_html, m_heroTagNamespace, m_options.allowLocalImageSources);
    m_gallery = std::move(post.gallery);
    m_truncated = post.result.truncated;
    m_factory->fillColumn(*this, post.result.blocks);
    // No built() is emitted on this path: build runs inside the constructor, before a caller could
    // connect to it.
    m_built = true;
}

QCoro::Task<> PelorandHtmlWidget::buildOffThread(PostBlockBuilder builder)
{
    // The widget can be destroyed while the worker runs. The guard is checked after the wait and
    // before any member is used; this alone could not tell.
    const QPointer<PelorandHtmlWidget> guard(this);
    QThread* const home = thread();
    // The worker owns copies of what it reads; the documents it makes are handed to this
    // thread before it returns them.
    auto building = QtConcurrent::run([builder = std::move(builder), html = m_html,
                                       heroTagNamespace = m_heroTagNamespace,
                                       allowLocal = m_options.allowLocalImageSources, home] {
        auto post = std::make_shared<BuiltPost>(
            BuiltPost::build(builder, html, heroTagNamespace, allowLocal));
        // An object can be moved only by the thread it lives in, so the worker has to do this
        // itself.
        post->moveDocumentsToThread(home);
        return post;
    });
    const std::shared_ptr<BuiltPost> post = co_await building;
    if (!guard) {
        co_return;
    }
    adopt(std::move(*post));
}

void PelorandHtmlWidget::adopt(BuiltPost post)
{
    // The gallery is in place before the first view exists, so an image tapped while the rest is
    // still being added finds its list.
    m_gallery = std::move(post.gallery);
    m_truncated = post.result.truncated;
    m_pendingBlocks = std::move(post.result.blocks);
    m_nextPendingBlock = 0;
    // A timer of no interval, not a posted call: the event dispatcher runs timers (the
    // window's painting among them) after every other batch of posted events only, so shares
    // posted one after another would hold them for two shares at a time. The first share
    // waits for a turn too: the result comes among the events of the page that is opening.
    m_nextShare = new QTimer(this);
    m_nextShare->setSingleShot(true);
    m_nextShare->setInterval(0);
    connect(m_nextShare, &QTimer::timeout, this, &PelorandHtmlWidget::addPendingBlocks);
    m_nextShare->start();
}

void PelorandHtmlWidget::addPendingBlocks()
{
    // The factory adds views until the deadline and returns the index to go on from. If it stops
    // at 12 of 30 blocks, the timer is started again and the next turn begins with block 12.
    m_nextPendingBlock = m_factory->fillColumnPart(*this, m_pendingBlocks, m_nextPendingBlock,
                                                   QDeadlineTimer(kBlocksPerTurnMs));
    if (m_nextPendingBlock < m_pendingBlocks.size()) {
        m_nextShare->start();
        return;
    }
    // The pending state is reset before built() goes out, so a slot sees a finished post.
    m_pendingBlocks.clear();
    m_nextPendingBlock = 0;
    m_built = true;
    Q_EMIT built();
}

void PelorandHtmlWidget::setTextColor(const QColor& color)
{
    // The factory keeps the colour for views still to be made, and the loop recolours those that
    // exist. A long post that is half filled needs both.
    m_factory->setTextColor(color);
    for (RichTextBlock* block : findChildren<RichTextBlock*>()) {
        block->setTextColor(color);
    }
}

void PelorandHtmlWidget::setLinkColor(const QColor& color)
{
    m_factory->setLinkColor(color);
    for (RichTextBlock* block : findChildren<RichTextBlock*>()) {
        block->setLinkColor(color);
    }
}

void PelorandHtmlWidget::applySettings()
{
    // The pointer is not checked here: this slot is connected only when there are settings.
    const AppSettings& settings = m_options.settings->settings();
    m_factory->setWidthFactors(settings.imageShrinkTargetWidthFactor(),
                               settings.imageShrinkTriggerWidthFactor());
}

void PelorandHtmlWidget::openPhotoGallery(int index)
{
    const QStringList& urls = m_gallery.imageUrls;
    // Until the post is built the list is empty, so a call then does nothing, as does an index
    // outside the list.
    if (urls.isEmpty() || index < 0 || index >= urls.size()) {
        return;
    }
    QVariantList heroTags;
    for (const QString& tag : m_gallery.heroTags) {
        heroTags.append(tag);
    }
    Q_EMIT openPhotoGalleryRequested(urls, index, m_gallery.saveImageUrls, heroTags);
}
