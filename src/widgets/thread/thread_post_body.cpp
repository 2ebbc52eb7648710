/*
 * Builds the body widget of a thread post and can render a sample of one off screen beforehand.
 * The sample goes through createThreadPostBody too, so it gets its style the same way as a real
 * post.
 */
#include "widgets/thread/thread_post_body.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/post_view_options.h"

#include <QImage>

#include <memory>

PelorandHtmlWidget* createThreadPostBody(AppContext& context, const QString& html, TextRole role,
                                         double lineHeight, const QString& heroTagNamespace,
                                         QWidget* parent)
{
    TextStyle style = PelorandThemeContext::textStyle(parent, role);
    style.height = lineHeight;
    style.color = PelorandThemeContext::colorScheme(parent).onSurface;
    return new PelorandHtmlWidget(html, style, heroTagNamespace, postViewOptions(context), parent);
}

void warmThreadPostText(AppContext& context, QWidget* themed)
{
    // What a post is made of: Chinese, Latin letters, digits and punctuation, bold and a link.
    static const QString kSample =
        QStringLiteral("<p>读帖时的第一屏 Pelorand 2024，<b>加粗的字</b>与<a "
                       "href=\"https://vizu.com\">链接</a>。</p>");
    constexpr int kWidth = 480;
    QImage canvas(kWidth, 96, QImage::Format_ARGB32_Premultiplied);
    for (const TextRole role : {TextRole::bodyLarge, TextRole::bodyMedium}) {
        // The body is a child of `themed` but is owned here. Its deletion at the end of each pass
        // also takes it out of the parent's children, so it is not deleted twice.
        const std::unique_ptr<PelorandHtmlWidget> body(
            createThreadPostBody(context, kSample, role, 1.5, QString(), themed));
        // No layout sizes this body, so it gets its size by hand before rendering.
        body->resize(kWidth, body->heightForWidth(kWidth));
        canvas.fill(Qt::transparent);
        body->render(&canvas);
    }
}
