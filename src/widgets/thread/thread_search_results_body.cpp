#include "widgets/thread/thread_search_results_body.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/linear_progress_indicator.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/state_panel.h"
#include "widgets/thread/thread_pagination_bar.h"
#include "widgets/thread/thread_search_result_card.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStripHeight = 38;
constexpr int kChipHeight = 32;
constexpr int kChipPadding = 14;
constexpr int kChipGap = 8;
constexpr int kCardGap = 12;
constexpr int kContentMaxWidth = 960;
constexpr int kSideMargin = 16;
// A card with a two-line title, a two-line excerpt, the counts and the author and time.
constexpr int kEstimatedCardHeight = 200;

QFont chipFont(const QWidget* widget, bool selected)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setWeight(selected ? QFont::Bold : QFont::Medium);
    return font;
}

// The error and empty states: an icon on a tinted circle, a title, a line and a tonal button
// with a refresh icon.
StatePanel* retryPanel(const QString& objectName, appIcons::Glyph glyph,
                       QColor ColorScheme::*background, QColor ColorScheme::*ink,
                       const QString& buttonText, QWidget* parent)
{
    auto* panel = new StatePanel(parent);
    panel->setObjectName(objectName);
    panel->setIcon({glyph, ink, StatePanel::IconShape::circle, background});
    panel->setAction(buttonText, appIcons::refresh);
    panel->titleLabel()->setObjectName(objectName + QStringLiteral("-title"));
    panel->messageLabel()->setObjectName(objectName + QStringLiteral("-message"));
    panel->actionButton()->setObjectName(QStringLiteral("search-retry-button"));
    return panel;
}

} // namespace

// One sort choice; selected, it is filled with the primary container colour and its label is
// bolder. Clicking never changes the selection by itself.
class SearchSortChip final : public HoverButton {
public:
    SearchSortChip(const QString& text, QWidget* parent)
        : HoverButton(parent)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text);
    }

    QSize sizeHint() const override
    {
        // Measured in the bold face, so selecting a chip does not move its neighbours.
        const int width = QFontMetrics(chipFont(this, true)).horizontalAdvance(text()) + 1;
        return {width + 2 * kChipPadding, kChipHeight};
    }

protected:
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        const QColor content = on ? s.onPrimaryContainer : s.onSurfaceVariant;
        QColor fill = on ? s.primaryContainer : QColor(Qt::transparent);
        const double layer = stateLayer::opacity(isDown(), isHovered());
        if (layer > 0) {
            fill = on ? blendOver(fill, content, layer) : withAlpha(content, layer);
        }
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(fill);
        painter.setPen(on ? QPen(Qt::NoPen) : QPen(s.outlineVariant, 1));
        painter.drawRoundedRect(box, 8, 8);
        if (hasKeyboardFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(s.primary, 2));
            painter.drawRoundedRect(box, 8, 8);
        }
        painter.setFont(chipFont(this, on));
        painter.setPen(content);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Fades the chips out towards an edge where the row goes on.
class SearchStripFade final : public QWidget {
public:
    SearchStripFade(bool atEnd, QWidget* parent)
        : QWidget(parent)
        , m_atEnd(atEnd)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor surface = PelorandThemeContext::colorScheme(this).surface;
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(m_atEnd ? 0 : 1, withAlpha(surface, 0));
        gradient.setColorAt(m_atEnd ? 1 : 0, surface);
        QPainter painter(this);
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_atEnd;
};

// A row of sort chips that scrolls sideways; the wheel scrolls it while it overflows.
class SearchSortStrip final : public QScrollArea {
public:
    using Changed = std::function<void(ThreadSearchSort)>;

    SearchSortStrip(Changed onChanged, QWidget* parent)
        : QScrollArea(parent)
        , m_onChanged(std::move(onChanged))
    {
        setObjectName(QStringLiteral("search-sort-strip"));
        setFixedHeight(kStripHeight);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, (kStripHeight - kChipHeight) / 2, 0,
                                   (kStripHeight - kChipHeight) / 2);
        layout->setSpacing(kChipGap);
        const QList<ThreadSearchSort>& sorts = allThreadSearchSorts();
        for (qsizetype i = 0; i < sorts.size(); ++i) {
            const ThreadSearchSort sort = sorts.at(i);
            auto* chip = new SearchSortChip(threadSearchSortLabel(sort), row);
            chip->setObjectName(QStringLiteral("search-sort-chip-%1").arg(i));
            QObject::connect(chip, &QAbstractButton::clicked, this, [this, sort] {
                if (m_onChanged) {
                    const Changed changed = m_onChanged;
                    changed(sort);
                }
            });
            layout->addWidget(chip);
            m_chips.append(chip);
        }
        layout->addStretch(1);
        setWidget(row);
        row->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);

        m_startFade = new SearchStripFade(false, this);
        m_endFade = new SearchStripFade(true, this);
        QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
                         [this] { updateFades(); });
        QObject::connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
                         [this] { updateFades(); });
        updateFades();
    }

    void setChangedHandler(Changed onChanged) { m_onChanged = std::move(onChanged); }

    void setSelected(ThreadSearchSort selected)
    {
        const QList<ThreadSearchSort>& sorts = allThreadSearchSorts();
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            m_chips.at(i)->setChecked(sorts.at(i) == selected);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        updateFades();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        QScrollBar* bar = horizontalScrollBar();
        if (bar->maximum() <= bar->minimum()) {
            event->ignore();
            return;
        }
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        int delta = 0;
        if (!pixels.isNull()) {
            delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
        } else {
            delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2;
        }
        bar->setValue(bar->value() - delta);
        event->accept();
    }

private:
    void updateFades()
    {
        const QScrollBar* bar = horizontalScrollBar();
        m_startFade->setGeometry(0, 0, m_startFade->width(), height());
        m_endFade->setGeometry(width() - m_endFade->width(), 0, m_endFade->width(), height());
        m_startFade->setVisible(bar->value() > bar->minimum());
        m_endFade->setVisible(bar->value() < bar->maximum());
        m_startFade->raise();
        m_endFade->raise();
    }

    Changed m_onChanged;
    QList<SearchSortChip*> m_chips;
    SearchStripFade* m_startFade = nullptr;
    SearchStripFade* m_endFade = nullptr;
};

ThreadSearchResultsBody::ThreadSearchResultsBody(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("thread-list-search-results-body"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("search-results-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(kSideMargin, 8, kSideMargin, 24);
    m_contentLayout->setSpacing(0);

    m_sortStrip = new SearchSortStrip(
        [this](ThreadSearchSort sort) {
            if (m_callbacks.onSortChanged) {
                const auto changed = m_callbacks.onSortChanged;
                changed(sort);
            }
        },
        m_content);
    m_contentLayout->addWidget(m_sortStrip);
    m_contentLayout->addSpacing(8);

    m_summary =
        new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 1, m_content);
    m_summary->setObjectName(QStringLiteral("search-result-summary"));
    m_contentLayout->addWidget(m_summary);
    m_contentLayout->addSpacing(12);

    m_loading = new StatePanel(m_content);
    m_loading->setObjectName(QStringLiteral("search-loading-state"));
    m_loading->setBusy(true);
    m_loading->setTitle(QStringLiteral("正在搜索帖子"));
    m_contentLayout->addWidget(m_loading, 1);

    m_error = retryPanel(QStringLiteral("search-error-state"), appIcons::magnifyRemoveOutline,
                         &ColorScheme::errorContainer, &ColorScheme::onErrorContainer,
                         QStringLiteral("重试"), m_content);
    connect(m_error, &StatePanel::actionTriggered, this, [this] { requestRefresh(); });
    m_contentLayout->addWidget(m_error, 1);

    m_empty = retryPanel(QStringLiteral("search-empty-state"), appIcons::textSearch,
                         &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer,
                         QStringLiteral("重新搜索"), m_content);
    connect(m_empty, &StatePanel::actionTriggered, this, [this] { requestRefresh(); });
    m_contentLayout->addWidget(m_empty, 1);

    m_hitsSection = new QWidget(m_content);
    m_hitsSection->setObjectName(QStringLiteral("search-results-hits"));
    auto* hitsLayout = new QVBoxLayout(m_hitsSection);
    hitsLayout->setContentsMargins(0, 0, 0, 0);
    hitsLayout->setSpacing(kCardGap);
    m_progress = new LinearProgressIndicator(m_hitsSection);
    m_progress->setObjectName(QStringLiteral("search-results-progress"));
    hitsLayout->addWidget(m_progress);
    m_cards = new LazyCardColumn(
        m_scroll,
        {[this](qsizetype index, QWidget* column) { return makeCard(index, column); }, {}},
        m_hitsSection);
    m_cards->setObjectName(QStringLiteral("search-result-cards"));
    m_cards->setSpacing(kCardGap);
    m_cards->setEstimatedHeight(kEstimatedCardHeight);
    hitsLayout->addWidget(m_cards);
    m_pagination = new ThreadPaginationBar(m_hitsSection);
    m_pagination->setObjectName(QStringLiteral("search-pagination-bar"));
    hitsLayout->addSpacing(4);
    hitsLayout->addWidget(m_pagination);
    hitsLayout->addStretch(1);
    m_contentLayout->addWidget(m_hitsSection, 1);

    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);

    m_pull = new PullToRefresh(m_scroll, [this] { return runRefresh(); });

    m_sortStrip->setSelected(m_state.sort);
    m_summary->setDisplayText(summaryText(m_state.query, m_state.results));
    m_progress->hide();
    m_pagination->hide();
    m_empty->setTitle(QStringLiteral("请输入关键词后搜索"));
    m_empty->setMessage(QStringLiteral("支持在标题和内容中搜索"));
    showSection(sectionFor(m_state));
}

ThreadSearchResultsBody::~ThreadSearchResultsBody() = default;

void ThreadSearchResultsBody::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

QString ThreadSearchResultsBody::summaryText(const std::optional<QString>& query,
                                             const std::optional<SearchResults>& results)
{
    QStringList parts;
    if (query && !query->isEmpty()) {
        parts.append(QStringLiteral("\"") + text::singleLine(*query) + QStringLiteral("\""));
    }
    if (results) {
        parts.append(QStringLiteral("共 %1 条").arg(results->searchRes.count));
        parts.append(QStringLiteral("第 %1/%2 页")
                         .arg(results->currentPage())
                         .arg(results->searchRes.totalPage));
    }
    if (parts.isEmpty()) {
        return QStringLiteral("请输入关键词并搜索");
    }
    return parts.join(QStringLiteral(" · "));
}

ThreadSearchResultsBody::Section ThreadSearchResultsBody::sectionFor(const State& state) const
{
    const bool noHits = !state.results || state.results->searchRes.data.isEmpty();
    if (state.isLoading && noHits) {
        return Section::loading;
    }
    if (noHits && state.errorMessage) {
        return Section::error;
    }
    if (!noHits) {
        return Section::hits;
    }
    return Section::empty;
}

void ThreadSearchResultsBody::showSection(Section section)
{
    m_loading->setVisible(section == Section::loading);
    m_error->setVisible(section == Section::error);
    m_empty->setVisible(section == Section::empty);
    m_hitsSection->setVisible(section == Section::hits);
}

void ThreadSearchResultsBody::setState(const State& state)
{
    m_state = state;
    m_sortStrip->setSelected(state.sort);
    m_summary->setDisplayText(summaryText(state.query, state.results));

    const Section section = sectionFor(state);
    switch (section) {
    case Section::loading:
        break;
    case Section::error:
        m_error->setTitle(QStringLiteral("搜索暂时不可用"));
        m_error->setMessage(state.errorMessage.value_or(QString()));
        break;
    case Section::empty:
        if (state.query && !state.query->isEmpty()) {
            m_empty->setTitle(QStringLiteral("没有找到相关帖子"));
            m_empty->setMessage(QStringLiteral("换个关键词，或者切换排序再试试"));
        } else {
            m_empty->setTitle(QStringLiteral("请输入关键词后搜索"));
            m_empty->setMessage(QStringLiteral("支持在标题和内容中搜索"));
        }
        break;
    case Section::hits:
        if (state.results->searchRes.data != m_shownHits) {
            rebuildCards(state.results->searchRes.data);
        }
        m_progress->setVisible(state.isLoading);
        updatePagination();
        break;
    }
    showSection(section);
}

void ThreadSearchResultsBody::rebuildCards(const QList<SingleResult>& hits)
{
    // Back to the top first, so only the new cards at the top are made.
    m_cards->reset(0);
    m_scroll->verticalScrollBar()->setValue(0);
    m_shownHits = hits;
    m_cards->reset(hits.size());
}

ThreadSearchResultCard* ThreadSearchResultsBody::makeCard(qsizetype index, QWidget* column)
{
    auto* card = new ThreadSearchResultCard(m_shownHits.at(index), column);
    card->setObjectName(QStringLiteral("search-result-card-%1").arg(index));
    connect(card, &ThreadSearchResultCard::tapped, this, [this, card] {
        if (m_callbacks.onOpenResult) {
            const auto open = m_callbacks.onOpenResult;
            const SingleResult hit = card->result();
            open(hit);
        }
    });
    return card;
}

QList<ThreadSearchResultCard*> ThreadSearchResultsBody::cards() const
{
    QList<ThreadSearchResultCard*> cards;
    for (QWidget* card : m_cards->cards()) {
        cards.append(static_cast<ThreadSearchResultCard*>(card));
    }
    return cards;
}

void ThreadSearchResultsBody::updatePagination()
{
    const SearchResults& results = *m_state.results;
    const int totalPages = int(std::clamp<qint64>(results.searchRes.totalPage, 0, INT_MAX));
    if (totalPages <= 1) {
        m_pagination->hide();
        return;
    }
    const int currentPage = results.currentPage();
    const bool canGoBack = !m_state.isLoading && currentPage > 1;
    const bool canGoForward = !m_state.isLoading && currentPage < totalPages;
    auto request = [this](int page) {
        return [this, page] {
            if (m_callbacks.onPageRequested) {
                const auto requested = m_callbacks.onPageRequested;
                requested(page);
            }
        };
    };
    ThreadPaginationBar::Options options;
    options.page = currentPage;
    options.firstLabel = QStringLiteral("跳至首页");
    options.lastLabel = QStringLiteral("跳至末页");
    if (canGoBack) {
        options.onFirst = request(1);
        options.onPrevious = request(currentPage - 1);
    }
    if (canGoForward) {
        options.onNext = request(currentPage + 1);
        options.onLast = request(totalPages);
    }
    m_pagination->setOptions(std::move(options));
    m_pagination->show();
}

void ThreadSearchResultsBody::updateSideMargins()
{
    const int width = m_scroll->viewport()->width();
    const int side = std::max(kSideMargin, (width - kContentMaxWidth) / 2);
    const QMargins margins = m_contentLayout->contentsMargins();
    if (margins.left() != side) {
        m_contentLayout->setContentsMargins(side, margins.top(), side, margins.bottom());
    }
}

bool ThreadSearchResultsBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        updateSideMargins();
    }
    return QWidget::eventFilter(watched, event);
}

void ThreadSearchResultsBody::requestRefresh()
{
    detach(runRefresh(), this, QStringLiteral("refresh the search"));
}

QCoro::Task<> ThreadSearchResultsBody::runRefresh()
{
    const auto refresh = m_callbacks.onRefresh;
    if (!refresh) {
        co_return;
    }
    auto task = refresh();
    co_await std::move(task);
}
