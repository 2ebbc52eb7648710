#pragma once

#include "theme/text_theme.h"

#include <QString>

class AppContext;
class PelorandHtmlWidget;
class QWidget;

// The body of a post on the thread page: its HTML through the program's post view, in the
// type role with the given line height and the on-surface colour, with the context's post view
// options and the image tag namespace.
PelorandHtmlWidget* createThreadPostBody(AppContext& context, const QString& html, TextRole role,
                                         double lineHeight, const QString& heroTagNamespace,
                                         QWidget* parent);
