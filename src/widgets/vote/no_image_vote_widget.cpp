/*
 * Shows a poll's options as tiles in a column that makes them on demand, or a box with a short
 * text in its place. A row is an index into both vote().options and m_sorts, and the column calls
 * back with it to make a tile or to get a height. applyVote() compares the poll's options with
 * m_sorts and either starts the rows afresh or updates the tiles there are; refreshOptions()
 * carries a changed choice to heights and tiles.
 */
#include "widgets/vote/no_image_vote_widget.h"

#include "theme/pelorand_theme_context.h"
#include "viewModels/vote/poll_view_model.h"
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
        // The box is painted first so that the text lies over it. This painter has to end before
        // the label paints, since a widget takes one active painter at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

NoImageVoteWidget::NoImageVoteWidget(PollViewModel& model, QWidget* parent)
    : VoteLayout(model, parent)
    , m_options(new VoteOptionColumn(
          kTileGap, [this](qsizetype index, QWidget* parent) { return makeTile(index, parent); },
          [this](qsizetype index, int width) {
              const VoteOption& option = vote().options.at(index);
              return VoteOptionTile::heightFor(m_options, option, isSelected(option.sort),
                                               !vote().canVote, width);
          }))
    , m_empty(new EmptyVoteState(nullptr))
{
    setObjectName(QStringLiteral("vote-text-layout"));
    m_options->setObjectName(QStringLiteral("vote-options"));
    addSection(m_options);
    addSection(m_empty);
    buildTiles();
    refresh();
}

QList<VoteOptionTile*> NoImageVoteWidget::tiles() const
{
    QList<VoteOptionTile*> made;
    for (const qsizetype row : m_options->rowsWithViews()) {
        made.append(static_cast<VoteOptionTile*>(m_options->view(row)));
    }
    return made;
}

VoteOptionTile* NoImageVoteWidget::tile(qint64 sort) const
{
    // An unknown sort gives row -1 and so null; a known one can give null too, while its row has
    // no view.
    const qsizetype row = m_sorts.indexOf(sort);
    return row < 0 ? nullptr : static_cast<VoteOptionTile*>(m_options->view(row));
}

bool NoImageVoteWidget::isComplete() const
{
    return m_options->isMeasured();
}

void NoImageVoteWidget::buildTiles()
{
    const QList<VoteOption>& options = vote().options;
    m_sorts.clear();
    m_sorts.reserve(options.size());
    for (const VoteOption& option : options) {
        m_sorts.append(option.sort);
    }
    m_options->setVisible(!options.isEmpty());
    m_empty->setVisible(options.isEmpty());
    // m_sorts has to be filled before the reset, because makeTile() looks its row up there when
    // the column asks for a tile.
    m_options->reset(options.size());
}

VoteOptionTile* NoImageVoteWidget::makeTile(qsizetype index, QWidget* parent)
{
    auto* tile = new VoteOptionTile(vote().options.at(index), parent);
    const qint64 sort = m_sorts.at(index);
    // The captured sort stays right for the tile's row, since applyVote() builds the rows anew
    // when the sorts or their order change.
    connect(tile, &VoteOptionTile::tapped, this, [this, sort] { toggleOption(sort); });
    tile->setState(isSelected(sort), canToggle(sort), !vote().canVote);
    return tile;
}

void NoImageVoteWidget::updateTile(VoteOptionTile* tile, qsizetype index)
{
    tile->setOption(vote().options.at(index));
    const qint64 sort = tile->option().sort;
    tile->setState(isSelected(sort), canToggle(sort), !vote().canVote);
}

void NoImageVoteWidget::applyVote()
{
    const QList<VoteOption>& options = vote().options;
    // The order counts too: sorts 1, 2, 3 against 1, 3, 2 differ at row 1, so the rows are built
    // anew. With unequal sizes the loop does not start, which keeps at(i) in range.
    bool sameOptions = options.size() == m_sorts.size();
    for (qsizetype i = 0; sameOptions && i < options.size(); ++i) {
        sameOptions = m_sorts.at(i) == options.at(i).sort;
    }
    if (!sameOptions) {
        buildTiles();
        return;
    }
    for (const qsizetype row : m_options->rowsWithViews()) {
        updateTile(static_cast<VoteOptionTile*>(m_options->view(row)), row);
    }
    // The same sorts can come with other texts or in results mode, so the heights measured before
    // no longer hold.
    m_options->remeasure();
}

void NoImageVoteWidget::refreshOptions()
{
    // An option chosen or released out of view: its text weighs differently now.
    const QList<qint64>& chosen = model().selectedSorts();
    // With 1 and 2 shown before and 2 and 3 chosen now, the rows of 1 and 3 are measured again and
    // 2 is left alone. Both lists are walked because a released option is only in the old one and
    // a newly chosen one only in the new one. m_shownChoice must keep the old choice until the
    // loop ends.
    for (const QList<qint64>* sorts : {&std::as_const(m_shownChoice), &chosen}) {
        for (const qint64 sort : *sorts) {
            if (m_shownChoice.contains(sort) != chosen.contains(sort)) {
                if (const qsizetype row = m_sorts.indexOf(sort); row >= 0) {
                    m_options->remeasure(row);
                }
            }
        }
    }
    m_shownChoice = chosen;
    const bool resultsMode = !vote().canVote;
    for (const qsizetype row : m_options->rowsWithViews()) {
        auto* tile = static_cast<VoteOptionTile*>(m_options->view(row));
        const qint64 sort = tile->option().sort;
        tile->setState(isSelected(sort), canToggle(sort), resultsMode);
    }
}
