#include "widgets/post/post_view_options.h"

#include "services/media/image_loader.h"
#include "services/vote/vote_service.h"
#include "utils/app_context.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/vote/vote_widget.h"

PelorandHtmlWidget::Options postViewOptions(AppContext& context)
{
    PelorandHtmlWidget::Options options;
    options.settings = context.tryRead<AppSettingsViewModel>();
    options.imageLoader = context.tryRead<ImageLoader>();
    if (VoteService* voteService = context.tryRead<VoteService>()) {
        ImageLoader* imageLoader = options.imageLoader;
        options.pollBuilder = [voteService, imageLoader](qint64 voteId,
                                                         QWidget* parent) -> QWidget* {
            return new VoteWidget(*voteService, imageLoader, voteId, parent);
        };
    }
    return options;
}
