#include "widgets/post/pelorand_html_widget.h"

#include "theme/pelorand_theme_context.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/post_text_theme.h"
#include "widgets/post/rich_text_block.h"

#include <QEvent>

namespace {

constexpr double kDefaultTriggerWidthFactor = 1.4;
constexpr double kDefaultTargetWidthFactor = 0.5;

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
    build(textStyle);
}

PelorandHtmlWidget::~PelorandHtmlWidget()
{
    // The views call into the factory; they go first.
    clear();
}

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
    const PostBlockBuilder builder(style, &PelorandHtmlWidget::claimCustomElement);
    const QString html = builder.htmlToParse(m_html);
    const auto root = parseHtmlFragment(html);
    m_gallery = preparePostHtml(*root, html, m_heroTagNamespace, m_options.allowLocalImageSources);
    PostBlockBuildResult result = builder.build(*root, builder.cutsHtml(m_html));
    m_truncated = result.truncated;
    m_factory->setTextColors(style.colors);
    // The theme's own text colour follows the theme; any other is the caller's to keep.
    if (textStyle.color.isValid() &&
        textStyle.color != PelorandThemeContext::colorScheme(this).onSurface) {
        m_factory->setTextColor(textStyle.color);
    }
    m_factory->fillColumn(*this, result.blocks);
}

void PelorandHtmlWidget::setTextColor(const QColor& color)
{
    m_factory->setTextColor(color);
    for (RichTextBlock* block : findChildren<RichTextBlock*>()) {
        block->setTextColor(color);
    }
}

void PelorandHtmlWidget::applySettings()
{
    const AppSettings& settings = m_options.settings->settings();
    m_factory->setWidthFactors(settings.imageShrinkTargetWidthFactor(),
                               settings.imageShrinkTriggerWidthFactor());
}

void PelorandHtmlWidget::openPhotoGallery(int index)
{
    const QStringList& urls = m_gallery.imageUrls;
    if (urls.isEmpty() || index < 0 || index >= urls.size()) {
        return;
    }
    QVariantList heroTags;
    for (const QString& tag : m_gallery.heroTags) {
        heroTags.append(tag);
    }
    Q_EMIT openPhotoGalleryRequested(urls, index, m_gallery.saveImageUrls, heroTags);
}
