/*
 * Shows a page of search hits with sort chips and a summary above and a pagination bar below. The
 * model drives the display: its change signal runs render, which refreshes chips, summary,
 * empty-state text and pagination. The paged list works through three callbacks that take the
 * hits, build a card and retitle a card; they share m_shownHits, which takeHits must have filled
 * before the other two read it. Clicks on chips, cards and pagination leave as signals, and their
 * effect comes back through the model.
 */
#include "widgets/thread/thread_search_results_body.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/single_line_text.h"
#include "viewModels/list/thread_search_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/linear_progress_indicator.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/thread/thread_pagination_bar.h"
#include "widgets/thread/thread_search_result_card.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <functional>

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

// The weight is the only difference between the two faces, and it changes the text width; the
// chip's sizeHint therefore asks for the selected face.
QFont chipFont(const QWidget* widget, bool selected)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setWeight(selected ? QFont::Bold : QFont::Medium);
    return font;
}

// The error and empty states: an icon on a tinted circle, a title, a line and a tonal button
// with a refresh icon.
void makeRetryPanel(StatePanel* panel, const QString& objectName, appIcons::Glyph glyph,
                    QColor ColorScheme::*background, QColor ColorScheme::*ink,
                    const QString& buttonText)
{
    panel->setObjectName(objectName);
    panel->setIcon({glyph, ink, StatePanel::IconShape::circle, background});
    panel->setAction(buttonText, appIcons::refresh);
    // Title and message names derive from the panel's name, so they differ between the error and
    // empty states.
    panel->titleLabel()->setObjectName(objectName + QStringLiteral("-title"));
    panel->messageLabel()->setObjectName(objectName + QStringLiteral("-message"));
    // Both panels' buttons get this same name, so it identifies a button only within its panel.
    panel->actionButton()->setObjectName(QStringLiteral("search-retry-button"));
}

PagedListBody::Metrics listMetrics()
{
    PagedListBody::Metrics metrics;
    metrics.maxContentWidth = kContentMaxWidth;
    metrics.sidePadding = kSideMargin;
    metrics.narrowSidePadding = kSideMargin;
    metrics.topPadding = 8;
    metrics.bottomPadding = 24;
    metrics.cardGap = kCardGap;
    metrics.estimatedCardHeight = kEstimatedCardHeight;
    metrics.progressKeepsItsPlace = false;
    return metrics;
}

// The same hits in the same order, some perhaps under another title.
bool onlyTitlesDiffer(const QList<SingleResult>& hits, const QList<SingleResult>& shown)
{
    if (hits.size() != shown.size()) {
        return false;
    }
    for (qsizetype i = 0; i < hits.size(); ++i) {
        SingleResult hit = hits.at(i);
        // Giving the copy the shown title leaves every other compared field to decide. A renamed
        // hit passes; a changed count or a different order fails. Two identical lists pass as
        // well, but the caller asks only after the lists have proved unequal.
        hit.title = shown.at(i).title;
        if (hit != shown.at(i)) {
            return false;
        }
    }
    return true;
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
    // A checkable button normally toggles itself here on a click. Left empty, the checked state
    // changes only through setSelected, so a chip lights up once the model reports the new sort
    // and not before.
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
            // A selected chip has an opaque fill to blend into. An unselected one is transparent,
            // so the state layer is drawn as the content colour at that opacity. At rest the layer
            // is 0 and the fill stays as it is.
            fill = on ? blendOver(fill, content, layer) : withAlpha(content, layer);
        }
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(fill);
        // Only unselected chips are outlined; a selected one stands out by its fill.
        painter.setPen(on ? QPen(Qt::NoPen) : QPen(s.outlineVariant, 1));
        painter.drawRoundedRect(box, 8, 8);
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()), 8, s.primary);
        }
        painter.setFont(chipFont(this, on));
        painter.setPen(content);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The sort chips in a row that wraps onto further rows when the width runs out, so that every
// chip stays in sight at any width.
class SearchSortStrip final : public QWidget {
public:
    using Changed = std::function<void(ThreadSearchSort)>;

    // Creates one chip per sort in the order of allThreadSearchSorts and reports clicks through
    // the callback. An empty callback is allowed and makes clicks do nothing.
    SearchSortStrip(Changed onChanged, QWidget* parent)
        : QWidget(parent)
        , m_onChanged(std::move(onChanged))
    {
        setObjectName(QStringLiteral("search-sort-strip"));
        auto* layout = new FlowLayout(this, kChipGap, kChipGap);
        // (38 - 32) / 2 = 3 above and below, so a single row of chips is 38 high; further rows add
        // to that.
        const int padding = (kStripHeight - kChipHeight) / 2;
        layout->setContentsMargins(0, padding, 0, padding);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const QList<ThreadSearchSort>& sorts = allThreadSearchSorts();
        for (qsizetype i = 0; i < sorts.size(); ++i) {
            const ThreadSearchSort sort = sorts.at(i);
            auto* chip = new SearchSortChip(threadSearchSortLabel(sort), this);
            chip->setObjectName(QStringLiteral("search-sort-chip-%1").arg(i));
            // The sort is captured by value, because the loop variable is gone when the click
            // arrives.
            QObject::connect(chip, &QAbstractButton::clicked, this, [this, sort] {
                if (m_onChanged) {
                    // The local copy keeps the callable alive until it returns, even if the call
                    // destroys this strip and its member.
                    const Changed changed = m_onChanged;
                    changed(sort);
                }
            });
            layout->addWidget(chip);
            m_chips.append(chip);
        }
    }

    // Relies on m_chips and the sort list sharing one order, as the constructor built them. A sort
    // that is not in the list leaves every chip unchecked.
    void setSelected(ThreadSearchSort selected)
    {
        const QList<ThreadSearchSort>& sorts = allThreadSearchSorts();
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            m_chips.at(i)->setChecked(sorts.at(i) == selected);
        }
    }

    bool hasHeightForWidth() const override { return true; }
    // Forwards to the flow layout, so a narrower strip reports the height of its extra rows.
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

private:
    Changed m_onChanged;
    QList<SearchSortChip*> m_chips;
};

ThreadSearchResultsBody::ThreadSearchResultsBody(ThreadSearchViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_list(new PagedListBody(
          model,
          {[this] { return takeHits(); },
           [this](qsizetype index, QWidget* column) { return makeCard(index, column); },
           [this](QWidget* card, qsizetype index) {
               // The cast relies on the list's cards coming from makeCard. The index refers to
               // m_shownHits, which takeHits has by then replaced with the renamed hits.
               static_cast<ThreadSearchResultCard*>(card)->setTitle(m_shownHits.at(index).title);
           }},
          listMetrics(), this))
{
    setObjectName(QStringLiteral("thread-list-search-results-body"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_list);
    m_list->scrollArea()->setObjectName(QStringLiteral("search-results-scroll"));
    m_list->rowsSection()->setObjectName(QStringLiteral("search-results-hits"));
    m_list->progress()->setObjectName(QStringLiteral("search-results-progress"));
    m_list->cardColumn()->setObjectName(QStringLiteral("search-result-cards"));
    m_list->setRefreshAction(QStringLiteral("refresh the search"));

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    // The strip only passes the choice on as a signal; the selection is set later, in render.
    m_sortStrip = new SearchSortStrip(
        [this](ThreadSearchSort sort) { Q_EMIT sortChangeRequested(sort); }, header);
    headerLayout->addWidget(m_sortStrip);
    headerLayout->addSpacing(8);
    m_summary = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 1, header);
    m_summary->setObjectName(QStringLiteral("search-result-summary"));
    headerLayout->addWidget(m_summary);
    headerLayout->addSpacing(12);
    m_list->setHeader(header);

    StatePanel* loading = m_list->loadingPanel();
    loading->setObjectName(QStringLiteral("search-loading-state"));
    loading->setTitle(QStringLiteral("正在搜索帖子"));
    makeRetryPanel(m_list->errorPanel(), QStringLiteral("search-error-state"),
                   appIcons::magnifyRemoveOutline, &ColorScheme::errorContainer,
                   &ColorScheme::onErrorContainer, QStringLiteral("重试"));
    // Fixed once here, while the empty panel's title and message depend on the query and are set
    // in render.
    m_list->errorPanel()->setTitle(QStringLiteral("搜索暂时不可用"));
    makeRetryPanel(m_list->emptyPanel(), QStringLiteral("search-empty-state"), appIcons::textSearch,
                   &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer,
                   QStringLiteral("重新搜索"));

    // The bar sits in a box with a top margin of 4. Hiding the box, as updatePagination does,
    // removes that margin along with the bar.
    m_paginationBox = new QWidget;
    auto* paginationLayout = new QVBoxLayout(m_paginationBox);
    paginationLayout->setContentsMargins(0, 4, 0, 0);
    m_pagination = new ThreadPaginationBar(m_paginationBox);
    m_pagination->setObjectName(QStringLiteral("search-pagination-bar"));
    paginationLayout->addWidget(m_pagination);
    m_list->setListFooter(m_paginationBox);

    connect(&m_model, &ChangeNotifier::changed, this, &ThreadSearchResultsBody::render);
    // The signal only reports later changes, so the model's present state has to be shown once by
    // hand.
    render();
}

ThreadSearchResultsBody::~ThreadSearchResultsBody() = default;

QScrollArea* ThreadSearchResultsBody::scrollArea() const
{
    return m_list->scrollArea();
}

PullToRefresh* ThreadSearchResultsBody::pullToRefresh() const
{
    return m_list->pullToRefresh();
}

// Joins the parts that are known. The query "abc" with 45 hits on page 2 of 3 gives "abc" in
// quotes, then 共 45 条, then 第 2/3 页, separated by dots. An empty query counts as none, and with
// neither query nor results the prompt to enter a keyword appears.
QString ThreadSearchResultsBody::summaryText(const std::optional<QString>& query,
                                             const std::optional<SearchResults>& results)
{
    QStringList parts;
    if (query && !query->isEmpty()) {
        parts.append(QStringLiteral("\"") + text::singleLine(*query) + QStringLiteral("\""));
    }
    if (results) {
        parts.append(QStringLiteral("共 %1 条").arg(results->searchRes.count));
        // Without hits, or without a page count, there is no page to name (the empty state
        // speaks for a search that found nothing).
        if (!results->searchRes.data.isEmpty() && results->searchRes.totalPage >= 1) {
            parts.append(QStringLiteral("第 %1/%2 页")
                             .arg(results->currentPage())
                             .arg(results->searchRes.totalPage));
        }
    }
    if (parts.isEmpty()) {
        return QStringLiteral("请输入关键词并搜索");
    }
    return parts.join(QStringLiteral(" · "));
}

// Runs on every change of the model and sets all texts afresh, so it keeps no state of its own.
// The cards are not touched here; the list fetches them through its callbacks.
void ThreadSearchResultsBody::render()
{
    const std::optional<QString>& query = m_model.searchQuery();
    m_sortStrip->setSelected(m_model.searchSort());
    m_summary->setDisplayText(summaryText(query, m_model.searchResults()));
    StatePanel* empty = m_list->emptyPanel();
    // An empty list has two meanings: a search that found nothing, or no search yet. The query
    // tells them apart.
    if (query && !query->isEmpty()) {
        empty->setTitle(QStringLiteral("没有找到相关帖子"));
        empty->setMessage(QStringLiteral("换个关键词，或者切换排序再试试"));
    } else {
        empty->setTitle(QStringLiteral("请输入关键词后搜索"));
        empty->setMessage(QStringLiteral("支持在标题和内容中搜索"));
    }
    updatePagination();
}

// Gives the list its row keys and says whether the hits are new. The keys hold only positions, so
// the first hit of any search is "search-result-card-0"; a new search can be told apart only by
// newContent. An empty list leaves m_shownHits as it was, so the next hits are compared with the
// last ones that were not empty.
PagedListBody::RowKeys ThreadSearchResultsBody::takeHits()
{
    const QList<SingleResult>& hits = m_model.items();
    PagedListBody::RowKeys rows;
    // New hits are new cards from the top; the same hits, or hits an edit renamed, keep their
    // cards and the scroll position.
    if (!hits.isEmpty() && hits != m_shownHits) {
        rows.newContent = !onlyTitlesDiffer(hits, m_shownHits);
        // Has to follow the comparison above, which needs the old hits, and precede the return,
        // since cards are built and retitled from this list.
        m_shownHits = hits;
    }
    rows.keys.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i) {
        rows.keys.append(QStringLiteral("search-result-card-%1").arg(i));
    }
    return rows;
}

ThreadSearchResultCard* ThreadSearchResultsBody::makeCard(qsizetype index, QWidget* column)
{
    auto* card = new ThreadSearchResultCard(m_shownHits.at(index), column);
    connect(card, &ThreadSearchResultCard::tapped, this,
            [this, card] { Q_EMIT openResultRequested(card->result()); });
    return card;
}

QList<ThreadSearchResultCard*> ThreadSearchResultsBody::cards() const
{
    QList<ThreadSearchResultCard*> cards;
    for (QWidget* card : m_list->cards()) {
        // Valid because makeCard builds the cards as this type.
        cards.append(static_cast<ThreadSearchResultCard*>(card));
    }
    return cards;
}

void ThreadSearchResultsBody::updatePagination()
{
    const std::optional<SearchResults>& results = m_model.searchResults();
    // The count is 64-bit and the bar works with int: a negative count becomes 0 and a larger one
    // than int can hold becomes INT_MAX. Missing results count as 0 pages.
    const int totalPages =
        results ? int(std::clamp<qint64>(results->searchRes.totalPage, 0, INT_MAX)) : 0;
    // One page or none needs no bar. Past this point results is certain to hold a value, since
    // without it the total would be 0, so it can be dereferenced below.
    if (totalPages <= 1) {
        m_paginationBox->hide();
        return;
    }
    // While a search is loading no page callback is set, so no second page can be requested from
    // here.
    const bool loading = m_model.isSearchLoading();
    const int currentPage = results->currentPage();
    const bool canGoBack = !loading && currentPage > 1;
    const bool canGoForward = !loading && currentPage < totalPages;
    // Returns a closure with its own copy of the page number, which stays valid after this method
    // and request itself are gone.
    auto request = [this](int page) { return [this, page] { Q_EMIT pageRequested(page); }; };
    ThreadPaginationBar::Options options;
    options.page = currentPage;
    options.firstLabel = QStringLiteral("跳至首页");
    options.lastLabel = QStringLiteral("跳至末页");
    // A callback is set only where there is a page to go to. On page 3 of 7 they lead to 1, 2, 4
    // and 7; on page 1 only next and last are set.
    if (canGoBack) {
        options.onFirst = request(1);
        options.onPrevious = request(currentPage - 1);
    }
    if (canGoForward) {
        options.onNext = request(currentPage + 1);
        options.onLast = request(totalPages);
    }
    m_pagination->setOptions(std::move(options));
    // Shown after the options are in place; this also undoes an earlier hide from a search with a
    // single page.
    m_paginationBox->show();
}
