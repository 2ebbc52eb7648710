/*
 * Fills the options from what the context holds; pollBuilder stays unset when there is no poll
 * factory.
 */
#include "widgets/post/post_view_options.h"

#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/vote/poll_view_model.h"
#include "widgets/vote/vote_widget.h"

PelorandHtmlWidget::Options postViewOptions(AppContext& context)
{
    PelorandHtmlWidget::Options options;
    options.settings = context.tryRead<AppSettingsViewModel>();
    options.imageLoader = context.tryRead<ImageLoader>();
    if (PollViewModel::Factory makePoll = PollViewModel::factory(context)) {
        ImageLoader* imageLoader = options.imageLoader;
        // Factory and loader pointer are captured by value, so the builder can still run after
        // this function has returned.
        options.pollBuilder = [makePoll, imageLoader](qint64 voteId, QWidget* parent) -> QWidget* {
            return new VoteWidget(makePoll(voteId), imageLoader, parent);
        };
    }
    return options;
}
