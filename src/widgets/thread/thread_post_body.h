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

// Lays out and paints a short post in the type roles of the thread page's posts, off screen,
// and drops it: the font faces, shaping and glyph caches that a thread's first screen needs
// are then made. For a moment when the program is idle; `themed` gives the theme.
void warmThreadPostText(AppContext& context, QWidget* themed);
