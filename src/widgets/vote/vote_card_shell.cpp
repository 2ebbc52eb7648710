/*
 * Puts one widget into an evenly padded layout and paints an outlined card behind it; the layout
 * makes the widget a child of the shell, so Qt deletes it with the shell.
 */
#include "widgets/vote/vote_card_shell.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"

#include <QPainter>
#include <QVBoxLayout>

VoteCardShell::VoteCardShell(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);
    layout->addWidget(child);
}

void VoteCardShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), 12);
}
