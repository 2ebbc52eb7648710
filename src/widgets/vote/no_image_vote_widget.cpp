#include "widgets/vote/no_image_vote_widget.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/vote/vote_option_column.h"
#include "widgets/vote/vote_option_tile.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int kTileGap = 8;

// The box that stands for the options of a poll without any.
class EmptyVoteState final : public QLabel {
public:
    explicit EmptyVoteState(QWidget* parent)
        : QLabel(QStringLiteral("暂无投票选项"), parent)
    {
        setObjectName(QStringLiteral("vote-empty-state"));
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(56);
        followTheme(this, [this] {
            setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
            setTextColor(this, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
        });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

NoImageVoteWidget::NoImageVoteWidget(PollViewModel& model, QWidget* parent)
    : VoteLayout(model, parent)
    , m_options(new VoteOptionColumn(kTileGap))
    , m_empty(new EmptyVoteState(nullptr))
{
    setObjectName(QStringLiteral("vote-text-layout"));
    m_options->setObjectName(QStringLiteral("vote-options"));
    addSection(m_options);
    addSection(m_empty);
    buildTiles();
    refresh();
}

void NoImageVoteWidget::buildTiles()
{
    m_options->clear();
    m_tiles.clear();
    const QList<VoteOption>& options = vote().options;
    m_tiles.reserve(options.size());
    for (const VoteOption& option : options) {
        auto* tile = new VoteOptionTile(option, m_options);
        const qint64 sort = option.sort;
        connect(tile, &VoteOptionTile::tapped, this, [this, sort] { toggleOption(sort); });
        m_options->addView(tile);
        m_tiles.append(tile);
    }
    m_options->setVisible(!options.isEmpty());
    m_empty->setVisible(options.isEmpty());
}

void NoImageVoteWidget::applyVote()
{
    const QList<VoteOption>& options = vote().options;
    bool sameOptions = options.size() == m_tiles.size();
    for (qsizetype i = 0; sameOptions && i < options.size(); ++i) {
        sameOptions = m_tiles.at(i)->option().sort == options.at(i).sort;
    }
    if (!sameOptions) {
        buildTiles();
        return;
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        m_tiles.at(i)->setOption(options.at(i));
    }
}

void NoImageVoteWidget::refreshOptions()
{
    const bool resultsMode = !vote().canVote;
    for (VoteOptionTile* tile : std::as_const(m_tiles)) {
        const qint64 sort = tile->option().sort;
        tile->setState(isSelected(sort), canToggle(sort), resultsMode);
    }
}
