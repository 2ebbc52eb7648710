#include "widgets/vote/vote_option_column.h"

#include "theme/pelorand_theme_context.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kMinimumMargin = 600;
// Views further than this many margins from the part in view are let go of.
constexpr int kKeepMargins = 3;
constexpr double kPlaceholderRadius = 12;

} // namespace

VoteOptionColumn::VoteOptionColumn(int gap, MakeView make, MeasureRow measure, QWidget* parent)
    : QWidget(parent)
    , m_gap(gap)
    , m_make(std::move(make))
    , m_measure(std::move(measure))
    , m_measureTimer(new QTimer(this))
    , m_fitTimer(new QTimer(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Timers of no interval, not posted calls: the window's timers and painting get a turn
    // between two shares.
    m_measureTimer->setSingleShot(true);
    m_measureTimer->setInterval(0);
    connect(m_measureTimer, &QTimer::timeout, this, &VoteOptionColumn::measureShare);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(0);
    connect(m_fitTimer, &QTimer::timeout, this, &VoteOptionColumn::fitViews);
}

void VoteOptionColumn::reset(qsizetype count)
{
    for (QWidget* view : std::as_const(m_views)) {
        if (view) {
            view->hide();
            // It may be the sender of the signal that brought us here.
            view->deleteLater();
        }
    }
    m_views.assign(size_t(count), nullptr);
    m_tops.clear();
    m_heights.assign(size_t(count), kUnmeasured);
    m_fresh.assign(size_t(count), false);
    m_unmeasured = count;
    m_nextToMeasure = 0;
    m_measuredWidth = std::max(width(), 320);
    m_topsStale = true;
    // The first rows at once: a poll shows its first options right away.
    for (qsizetype i = 0; i < count && i < viewsMadePerTurn; ++i) {
        makeView(i);
    }
    updateGeometry();
    arrange();
    if (m_unmeasured > 0) {
        m_measureTimer->start();
    }
    update();
}

void VoteOptionColumn::remeasure()
{
    markUnmeasured();
    updateGeometry();
    arrange();
}

void VoteOptionColumn::remeasure(qsizetype index)
{
    if (m_views[size_t(index)] || !m_fresh[size_t(index)]) {
        // A view asks for its height itself; a stale row is measured anyway.
        return;
    }
    m_fresh[size_t(index)] = false;
    ++m_unmeasured;
    m_measureTimer->start();
}

void VoteOptionColumn::markUnmeasured()
{
    m_unmeasured = 0;
    for (size_t i = 0; i < m_fresh.size(); ++i) {
        if (m_views[i]) {
            m_heights[i] = m_views[i]->heightForWidth(m_measuredWidth);
        }
        m_fresh[i] = m_views[i] != nullptr;
        m_unmeasured += m_fresh[i] ? 0 : 1;
    }
    m_nextToMeasure = 0;
    m_topsStale = true;
    if (m_unmeasured > 0) {
        m_measureTimer->start();
    }
}

void VoteOptionColumn::setMeasured(qsizetype index, int height)
{
    m_heights[size_t(index)] = height;
    if (!m_fresh[size_t(index)]) {
        m_fresh[size_t(index)] = true;
        --m_unmeasured;
    }
}

std::vector<qsizetype> VoteOptionColumn::rowsWithViews() const
{
    std::vector<qsizetype> rows;
    for (size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i]) {
            rows.push_back(qsizetype(i));
        }
    }
    return rows;
}

int VoteOptionColumn::rowHeight(qsizetype index) const
{
    const int height = m_heights[size_t(index)];
    return height == kUnmeasured ? m_estimate : height;
}

void VoteOptionColumn::updateTops() const
{
    if (!m_topsStale) {
        return;
    }
    m_tops.resize(m_heights.size() + 1);
    int y = 0;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        y += rowHeight(qsizetype(i)) + (i + 1 < m_heights.size() ? m_gap : 0);
    }
    m_tops.back() = y;
    m_topsStale = false;
}

QRect VoteOptionColumn::rowRect(qsizetype index) const
{
    updateTops();
    return {0, m_tops[size_t(index)], width(), rowHeight(index)};
}

std::pair<qsizetype, qsizetype> VoteOptionColumn::rowsBetween(int top, int bottom) const
{
    updateTops();
    if (m_heights.empty()) {
        return {0, 0};
    }
    // The first row whose bottom is below the band's top, up to the first row starting below
    // the band's bottom.
    const auto rowsEnd = m_tops.end() - 1;
    auto first = std::upper_bound(m_tops.begin(), rowsEnd, top);
    if (first != m_tops.begin()) {
        --first;
    }
    const auto end = std::upper_bound(first, rowsEnd, bottom);
    return {first - m_tops.begin(), end - m_tops.begin()};
}

void VoteOptionColumn::arrange()
{
    const std::vector<int> before = std::move(m_tops);
    m_topsStale = true;
    updateTops();
    if (before.empty() || m_tops.back() != before.back()) {
        updateGeometry();
    }
    for (size_t i = 0; i < m_views.size(); ++i) {
        if (QWidget* view = m_views[i]) {
            // Most views stay where they are; setting their place anew costs all the same.
            if (const QRect place(0, m_tops[i], width(), m_heights[i]); view->geometry() != place) {
                view->setGeometry(place);
            }
        }
    }
    // The frames of rows without views, from the first that moved down: mostly out of view,
    // and then nothing is painted.
    const auto moved = before.size() == m_tops.size()
                           ? std::mismatch(m_tops.begin(), m_tops.end(), before.begin()).first
                           : m_tops.begin();
    if (moved != m_tops.end()) {
        const int top =
            std::min(*moved, before.size() == m_tops.size() ? before[size_t(moved - m_tops.begin())]
                                                            : *moved);
        update(0, top, width(), height() - top);
    }
    m_fitTimer->start();
}

void VoteOptionColumn::makeView(qsizetype index)
{
    QWidget* view = m_make(index, this);
    m_views[size_t(index)] = view;
    setMeasured(index, view->heightForWidth(m_measuredWidth));
    m_topsStale = true;
    updateTops();
    view->setGeometry(0, m_tops[size_t(index)], m_measuredWidth, m_heights[size_t(index)]);
    // Tab goes through the views in the rows' order, however late each was made.
    QWidget* before = nullptr;
    for (qsizetype i = index - 1; i >= 0 && !before; --i) {
        before = m_views[size_t(i)];
    }
    for (qsizetype i = index + 1; i < rowCount() && !before; ++i) {
        if (m_views[size_t(i)]) {
            before = m_views[size_t(i)]->previousInFocusChain();
        }
    }
    if (before && before != view) {
        setTabOrder(before, view);
    }
    view->show();
}

void VoteOptionColumn::fitViews()
{
    const QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty() || m_views.empty()) {
        return;
    }
    const int margin = std::max(shown.height(), kMinimumMargin);
    // The rows in view first, then those around them; a share a turn.
    qsizetype left = viewsMadePerTurn;
    for (const int around : {0, margin}) {
        const auto [first, end] = rowsBetween(shown.top() - around, shown.bottom() + around);
        for (qsizetype i = first; i < end && left > 0; ++i) {
            if (!m_views[size_t(i)]) {
                makeView(i);
                --left;
            }
        }
    }
    const auto [keepFirst, keepEnd] =
        rowsBetween(shown.top() - kKeepMargins * margin, shown.bottom() + kKeepMargins * margin);
    for (size_t i = 0; i < m_views.size(); ++i) {
        QWidget* view = m_views[i];
        const bool kept = qsizetype(i) >= keepFirst && qsizetype(i) < keepEnd;
        if (view && !kept && !view->hasFocus() && !view->underMouse()) {
            m_views[i] = nullptr;
            view->hide();
            view->deleteLater();
        }
    }
    if (left < viewsMadePerTurn) {
        // A row made here may be taller or shorter than it counted before; the next share, if
        // any, comes with the arrangement's turn.
        arrange();
    }
}

void VoteOptionColumn::measureShare()
{
    qsizetype left = rowsMeasuredPerTurn;
    qint64 sum = 0;
    qsizetype measured = 0;
    const auto rows = qsizetype(m_heights.size());
    for (qsizetype scanned = 0; left > 0 && m_unmeasured > 0 && scanned < rows; ++scanned) {
        const qsizetype i = m_nextToMeasure;
        m_nextToMeasure = (m_nextToMeasure + 1) % rows;
        if (m_fresh[size_t(i)]) {
            continue;
        }
        const int height = m_views[size_t(i)] ? m_views[size_t(i)]->heightForWidth(m_measuredWidth)
                                              : m_measure(i, m_measuredWidth);
        setMeasured(i, height);
        sum += height;
        ++measured;
        --left;
    }
    if (measured > 0) {
        m_estimate = int(sum / measured);
    }
    arrange();
    if (m_unmeasured > 0) {
        m_measureTimer->start();
    }
}

int VoteOptionColumn::heightForWidth(int) const
{
    updateTops();
    return m_tops.empty() ? 0 : m_tops.back();
}

QSize VoteOptionColumn::sizeHint() const
{
    return {std::max(width(), 320), heightForWidth(width())};
}

QSize VoteOptionColumn::minimumSizeHint() const
{
    return {80, 0};
}

bool VoteOptionColumn::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A view asked for another height.
        for (size_t i = 0; i < m_views.size(); ++i) {
            if (m_views[i]) {
                m_heights[i] = m_views[i]->heightForWidth(m_measuredWidth);
            }
        }
        arrange();
        return true;
    }
    return QWidget::event(event);
}

void VoteOptionColumn::paintEvent(QPaintEvent* event)
{
    // Rows not made yet: their frame, until their views come a turn later.
    const auto [first, end] = rowsBetween(event->rect().top(), event->rect().bottom());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PelorandThemeContext::colorScheme(this).outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    bool missing = false;
    for (qsizetype i = first; i < end; ++i) {
        if (!m_views[size_t(i)]) {
            painter.drawRoundedRect(QRectF(rowRect(i)).adjusted(0.5, 0.5, -0.5, -0.5),
                                    kPlaceholderRadius, kPlaceholderRadius);
            missing = true;
        }
    }
    if (missing) {
        m_fitTimer->start();
    }
}

void VoteOptionColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() != m_measuredWidth) {
        m_measuredWidth = width();
        markUnmeasured();
    }
    arrange();
}

void VoteOptionColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_fitTimer->start();
}
