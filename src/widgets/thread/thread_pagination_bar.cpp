#include "widgets/thread/thread_pagination_bar.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kGap = 8;
constexpr int kChipGap = 12;
constexpr int kRowGap = 8;
constexpr int kNarrowWidth = 450;

// The page chip: a pill in the secondary container colours.
class PageChip final : public QLabel {
public:
    explicit PageChip(QWidget* parent)
        : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 28, 36};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(scheme.onSecondaryContainer);
        painter.setFont(font());
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

QPushButton* makeButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    setButtonVariant(button, ButtonVariant::outlined);
    return button;
}

// Takes the action by value: it may give the bar new options while it runs.
void runAction(ThreadPaginationBar::Action action)
{
    if (action) {
        action();
    }
}

} // namespace

ThreadPaginationBar::ThreadPaginationBar(QWidget* parent)
    : ThreadPaginationBar(Options(), parent)
{}

ThreadPaginationBar::ThreadPaginationBar(Options options, QWidget* parent)
    : QWidget(parent)
    , m_chip(new PageChip(this))
    , m_first(makeButton(QStringLiteral("thread-pagination-first"), this))
    , m_previous(makeButton(QStringLiteral("thread-pagination-previous"), this))
    , m_next(makeButton(QStringLiteral("thread-pagination-next"), this))
    , m_last(makeButton(QStringLiteral("thread-pagination-last"), this))
{
    m_chip->setObjectName(QStringLiteral("thread-pagination-page"));
    m_previous->setText(QStringLiteral("上一页"));
    m_next->setText(QStringLiteral("下一页"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_first, &QPushButton::clicked, this, [this] { runAction(m_options.onFirst); });
    connect(m_previous, &QPushButton::clicked, this, [this] { runAction(m_options.onPrevious); });
    connect(m_next, &QPushButton::clicked, this, [this] { runAction(m_options.onNext); });
    connect(m_last, &QPushButton::clicked, this, [this] { runAction(m_options.onLast); });
    m_options = std::move(options);
    followTheme(this, [this] { applyOptions(); });
}

ThreadPaginationBar::~ThreadPaginationBar() = default;

void ThreadPaginationBar::setOptions(Options options)
{
    m_options = std::move(options);
    applyOptions();
}

void ThreadPaginationBar::applyOptions()
{
    m_chip->setText(QStringLiteral("第") + QString::number(m_options.page) + QStringLiteral("页"));
    m_chip->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    m_first->setText(m_options.firstLabel);
    m_last->setText(m_options.lastLabel.value_or(QString()));
    m_last->setVisible(m_options.lastLabel.has_value());
    m_first->setEnabled(bool(m_options.onFirst));
    m_previous->setEnabled(bool(m_options.onPrevious));
    m_next->setEnabled(bool(m_options.onNext));
    m_last->setEnabled(bool(m_options.onLast));
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const auto glyphs = {
        std::pair{m_first, appIcons::pageFirst}, std::pair{m_previous, appIcons::chevronLeft},
        std::pair{m_next, appIcons::chevronRight}, std::pair{m_last, appIcons::pageLast}};
    for (const auto& [button, glyph] : glyphs) {
        const QColor color =
            button->isEnabled() ? scheme.primary : withAlpha(scheme.onSurface, 0.38);
        button->setIcon(appIcons::icon(glyph, color, 18));
    }
    updateGeometry();
    relayout();
}

bool ThreadPaginationBar::isNarrow(int width) const
{
    return width < kNarrowWidth && m_options.lastLabel.has_value();
}

namespace {

struct Row {
    QList<QWidget*> items;
    int width = 0;
    int height = 0;
};

// The chip stands a little apart from the buttons.
int gapAfter(const QWidget* item)
{
    return qobject_cast<const QLabel*>(item) ? kChipGap : kGap;
}

// Rows of the bar for a width: each group starts a row, and with wrap a row breaks where the
// width runs out.
QList<Row> arrangeRows(const QList<QList<QWidget*>>& groups, int width, bool wrap)
{
    QList<Row> rows;
    for (const QList<QWidget*>& group : groups) {
        Row row;
        for (QWidget* item : group) {
            if (item->isHidden()) {
                continue;
            }
            const QSize size = item->sizeHint();
            const int gap = row.items.isEmpty() ? 0 : gapAfter(row.items.back());
            if (wrap && !row.items.isEmpty() && row.width + gap + size.width() > width) {
                rows.append(row);
                row = Row();
            }
            row.width += (row.items.isEmpty() ? 0 : gapAfter(row.items.back())) + size.width();
            row.height = std::max(row.height, size.height());
            row.items.append(item);
        }
        if (!row.items.isEmpty()) {
            rows.append(row);
        }
    }
    return rows;
}

} // namespace

QList<QList<QWidget*>> ThreadPaginationBar::groups(int width) const
{
    if (isNarrow(width)) {
        return {{m_chip}, {m_previous, m_next}, {m_first, m_last}};
    }
    return {{m_chip, m_first, m_previous, m_next, m_last}};
}

int ThreadPaginationBar::heightForWidth(int width) const
{
    const QList<Row> rows = arrangeRows(groups(width), width, !isNarrow(width));
    int height = 0;
    for (const Row& row : rows) {
        height += row.height;
    }
    return height + kRowGap * std::max(0, int(rows.size()) - 1);
}

QSize ThreadPaginationBar::sizeHint() const
{
    const QList<Row> rows = arrangeRows(groups(QWIDGETSIZE_MAX), QWIDGETSIZE_MAX, false);
    const Row& row = rows.front();
    return {row.width, row.height};
}

QSize ThreadPaginationBar::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* item : {static_cast<QWidget*>(m_chip), static_cast<QWidget*>(m_first),
                          static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next),
                          static_cast<QWidget*>(m_last)}) {
        if (!item->isHidden()) {
            width = std::max(width, item->sizeHint().width());
        }
    }
    return {width, heightForWidth(width)};
}

void ThreadPaginationBar::relayout()
{
    const int width = this->width();
    int y = 0;
    for (const Row& row : arrangeRows(groups(width), width, !isNarrow(width))) {
        int x = std::max(0, (width - row.width) / 2);
        for (QWidget* item : row.items) {
            const QSize size = item->sizeHint();
            item->setGeometry(x, y + (row.height - size.height()) / 2, size.width(), size.height());
            x += size.width() + gapAfter(item);
        }
        y += row.height + kRowGap;
    }
}

void ThreadPaginationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}
