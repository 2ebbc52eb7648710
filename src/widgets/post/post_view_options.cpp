#include "widgets/post/post_view_options.h"

#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "viewModels/app_settings_view_model.h"

PelorandHtmlWidget::Options postViewOptions(AppContext& context)
{
    PelorandHtmlWidget::Options options;
    options.settings = context.tryRead<AppSettingsViewModel>();
    options.imageLoader = context.tryRead<ImageLoader>();
    return options;
}
