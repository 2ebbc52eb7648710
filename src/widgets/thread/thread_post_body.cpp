#include "widgets/thread/thread_post_body.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/post_view_options.h"

PelorandHtmlWidget* createThreadPostBody(AppContext& context, const QString& html, TextRole role,
                                         double lineHeight, const QString& heroTagNamespace,
                                         QWidget* parent)
{
    TextStyle style = PelorandThemeContext::textStyle(parent, role);
    style.height = lineHeight;
    style.color = PelorandThemeContext::colorScheme(parent).onSurface;
    return new PelorandHtmlWidget(html, style, heroTagNamespace, postViewOptions(context), parent);
}
