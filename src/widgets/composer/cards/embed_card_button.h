#pragma once

#include "theme/app_icons.h"

#include <QString>

class QToolButton;
class QWidget;

// The small icon buttons at the end of an embed card (edit, remove): a glyph in the
// on-surface-variant colour, its tooltip also its accessible name.
QToolButton* makeEmbedCardButton(appIcons::Glyph glyph, const QString& tooltip, const QString& key,
                                 QWidget* parent);
