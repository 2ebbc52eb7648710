/*
 * Shows how far back a conversation has been loaded, as a small card with a symbol and two lines
 * of text. setState alone decides the content and picks one of three states from its two flags.
 * The card keeps no copy of the numbers or flags: title() and line() read the labels back, so each
 * call has to pass the full state.
 */
#include "widgets/private_message/private_message_history_status_card.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

PrivateMessageHistoryStatusCard::PrivateMessageHistoryStatusCard(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new CircularSpinner(18, this))
    , m_moreIcon(new GlyphIcon(
          appIcons::chevronDoubleUp, 20, [](const ColorScheme& s) { return s.primary; }, this))
    , m_endIcon(new GlyphIcon(
          appIcons::checkCircleOutline, 20, [](const ColorScheme& s) { return s.onSurfaceVariant; },
          this))
    , m_title(new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this))
    , m_line(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this))
{
    setObjectName(QStringLiteral("private-message-history-status"));
    m_title->setObjectName(QStringLiteral("private-message-history-status-title"));
    m_line->setObjectName(QStringLiteral("private-message-history-status-line"));
    m_spinner->setStrokeWidth(2);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(m_spinner);
    row->addWidget(m_moreIcon);
    row->addWidget(m_endIcon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    // A state is set before the height is measured, because the size hint leaves out hidden
    // widgets and depends on the labels' text. The card starts as idle with more to load.
    setState(0, 0, true, false);
    // The same height in every state, so nothing below it moves when it changes.
    setFixedHeight(sizeHint().height());
}

// loadingOlder outranks hasMore, which matters only while nothing is loading. With 40 of 120
// loaded, the line reads "已载入 40 / 120" while loading and "当前已载入 40 / 120" when idle with more to
// come.
void PrivateMessageHistoryStatusCard::setState(qint64 loaded, qint64 total, bool hasMore,
                                               bool loadingOlder)
{
    const QString counts = QString::number(loaded) + QStringLiteral(" / ") + QString::number(total);
    // The three conditions exclude each other and cover every combination of the flags, so exactly
    // one symbol is shown.
    m_spinner->setVisible(loadingOlder);
    m_moreIcon->setVisible(!loadingOlder && hasMore);
    m_endIcon->setVisible(!loadingOlder && !hasMore);
    if (loadingOlder) {
        m_title->setDisplayText(QStringLiteral("正在加载更早消息"));
        m_line->setDisplayText(QStringLiteral("已载入 ") + counts);
    } else if (hasMore) {
        m_title->setDisplayText(QStringLiteral("上滑加载更早消息"));
        m_line->setDisplayText(QStringLiteral("当前已载入 ") + counts);
    } else {
        m_title->setDisplayText(QStringLiteral("已经到最早消息"));
        // At the end only the total is given; the loaded count is left out even if it differs from
        // the total.
        m_line->setDisplayText(QStringLiteral("共 ") + QString::number(total) +
                               QStringLiteral(" 条消息"));
    }
}

QString PrivateMessageHistoryStatusCard::title() const
{
    return m_title->text();
}

QString PrivateMessageHistoryStatusCard::line() const
{
    return m_line->text();
}

void PrivateMessageHistoryStatusCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}
