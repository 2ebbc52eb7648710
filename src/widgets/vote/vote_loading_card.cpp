/*
 * Puts a spinner and a line of text side by side in the card shell; everything is built in the
 * constructor, and afterwards only the label's font and colour change, with the theme.
 */
#include "widgets/vote/vote_loading_card.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/theme_hook.h"
#include "widgets/vote/vote_card_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

VoteLoadingCard::VoteLoadingCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vote-loading-card"));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(12);
    auto* spinner = new CircularSpinner(20, row);
    auto* label = new QLabel(QStringLiteral("正在加载投票内容"), row);
    label->setObjectName(QStringLiteral("vote-loading-text"));
    rowLayout->addWidget(spinner);
    // The label takes the remaining width, which keeps the spinner at the left edge.
    rowLayout->addWidget(label, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VoteCardShell(row, this));

    // The callback is registered on the label, but font and colour are looked up from the card.
    followTheme(label, [this, label] {
        label->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(label, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
    });
}
