#pragma once

#include "widgets/post/pelorand_html_widget.h"

class AppContext;

// The options every post body of the program is built with: settings, image loader and the
// live poll view, taken from the context (each missing one is left out).
PelorandHtmlWidget::Options postViewOptions(AppContext& context);
