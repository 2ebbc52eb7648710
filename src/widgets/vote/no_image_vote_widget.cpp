#include "widgets/vote/no_image_vote_widget.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/vote/vote_option_column.h"
#include "widgets/vote/vote_option_tile.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>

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
    , m_nextShare(new QTimer(this))
{
    setObjectName(QStringLiteral("vote-text-layout"));
    m_options->setObjectName(QStringLiteral("vote-options"));
    // A timer of no interval, not a posted call: the window's timers and painting get a turn
    // between two shares.
    m_nextShare->setSingleShot(true);
    m_nextShare->setInterval(0);
    connect(m_nextShare, &QTimer::timeout, this, &NoImageVoteWidget::runShare);
    addSection(m_options);
    addSection(m_empty);
    buildTiles();
    refresh();
}

bool NoImageVoteWidget::isComplete() const
{
    return m_tiles.size() == m_sorts.size() && m_staleCount == 0;
}

void NoImageVoteWidget::buildTiles()
{
    m_nextShare->stop();
    m_options->clear();
    m_tiles.clear();
    m_stale.clear();
    m_staleCount = 0;
    m_sorts.clear();
    const QList<VoteOption>& options = vote().options;
    m_sorts.reserve(options.size());
    for (const VoteOption& option : options) {
        m_sorts.append(option.sort);
    }
    m_tiles.reserve(options.size());
    m_options->setVisible(!options.isEmpty());
    m_empty->setVisible(options.isEmpty());
    runShare();
}

void NoImageVoteWidget::runShare()
{
    const QList<VoteOption>& options = vote().options;
    int left = tilesPerShare;
    for (qsizetype i = 0; left > 0 && m_staleCount > 0 && i < m_tiles.size(); ++i) {
        if (m_stale[size_t(i)]) {
            updateTile(i);
            --left;
        }
    }
    const bool resultsMode = !vote().canVote;
    for (; left > 0 && m_tiles.size() < options.size(); --left) {
        const VoteOption& option = options.at(m_tiles.size());
        auto* tile = new VoteOptionTile(option, m_options->viewParent());
        const qint64 sort = option.sort;
        connect(tile, &VoteOptionTile::tapped, this, [this, sort] { toggleOption(sort); });
        tile->setState(isSelected(sort), canToggle(sort), resultsMode);
        m_options->addView(tile);
        m_tiles.append(tile);
        m_stale.push_back(false);
    }
    if (!isComplete()) {
        m_nextShare->start();
    }
}

void NoImageVoteWidget::updateTile(qsizetype index)
{
    VoteOptionTile* tile = m_tiles.at(index);
    tile->setOption(vote().options.at(index));
    const qint64 sort = tile->option().sort;
    tile->setState(isSelected(sort), canToggle(sort), !vote().canVote);
    if (m_stale[size_t(index)]) {
        m_stale[size_t(index)] = false;
        --m_staleCount;
    }
}

void NoImageVoteWidget::applyVote()
{
    const QList<VoteOption>& options = vote().options;
    bool sameOptions = options.size() == m_sorts.size();
    for (qsizetype i = 0; sameOptions && i < options.size(); ++i) {
        sameOptions = m_sorts.at(i) == options.at(i).sort;
    }
    if (!sameOptions) {
        buildTiles();
        return;
    }
    // The tiles in view now, the others a share at a time; tiles still to be made are made
    // from the poll as it is then.
    std::fill(m_stale.begin(), m_stale.end(), true);
    m_staleCount = m_tiles.size();
    const QRect shown = m_options->visibleRegion().boundingRect();
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const VoteOptionTile* tile = m_tiles.at(i);
        if (QRect(tile->mapTo(m_options, QPoint(0, 0)), tile->size()).intersects(shown)) {
            updateTile(i);
        }
    }
    m_nextShare->stop();
    runShare();
}

void NoImageVoteWidget::refreshOptions()
{
    const bool resultsMode = !vote().canVote;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        // A stale tile takes its state with its option.
        if (!m_stale[size_t(i)]) {
            VoteOptionTile* tile = m_tiles.at(i);
            const qint64 sort = tile->option().sort;
            tile->setState(isSelected(sort), canToggle(sort), resultsMode);
        }
    }
}
