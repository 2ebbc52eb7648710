/*
 * Draws a rounded card around a column of content and, on request, centres that card in an owner
 * widget. The centring is a private one-item layout installed on the owner, which caps the card's
 * width and passes its height for that width on to the owner. Painting is limited to the exposed
 * band of the card.
 */
#include "widgets/thread/thread_card_frame.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kRadius = 16;
constexpr int kPadding = 12;

} // namespace

// Holds one card, centred in the owner and at most maxWidth wide.
class ThreadCardFrame::CentredLayout final : public QLayout {
public:
    CentredLayout(QWidget* owner, double maxWidth)
        : QLayout(owner)
        , m_maxWidth(maxWidth)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // QLayout leaves its items to the subclass. Deleting the item does not delete the card, which
    // belongs to the owner as a child widget.
    ~CentredLayout() override { delete m_item; }

    void setMaxWidth(double maxWidth)
    {
        m_maxWidth = maxWidth;
        invalidate();
    }

    // There is room for one item only, so a second one replaces the first.
    void addItem(QLayoutItem* item) override
    {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override
    {
        if (index != 0) {
            return nullptr;
        }
        return std::exchange(m_item, nullptr);
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    // The height is asked for the capped width, not the owner's, because wrapped content is higher
    // in a narrower card.
    int heightForWidth(int width) const override
    {
        return m_item ? m_item->heightForWidth(cardWidth(width)) : 0;
    }
    QSize sizeHint() const override
    {
        if (!m_item) {
            return {};
        }
        const QSize hint = m_item->sizeHint();
        return {cardWidth(hint.width()), hint.height()};
    }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : QSize(); }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item) {
            return;
        }
        const int width = cardWidth(rect.width());
        m_item->setGeometry(
            QRect(rect.x() + (rect.width() - width) / 2, rect.y(), width, rect.height()));
    }

private:
    // The limit is for the content, so both paddings are added: with a limit of 600, 800 available
    // gives 624 and setGeometry puts the card 88 from the left, while 500 available stays 500. An
    // infinite limit must return early, since it cannot be rounded to an integer.
    int cardWidth(int available) const
    {
        if (!std::isfinite(m_maxWidth)) {
            return available;
        }
        return std::min(available, int(std::lround(m_maxWidth)) + 2 * kPadding);
    }

    QLayoutItem* m_item = nullptr;
    double m_maxWidth;
};

ThreadCardFrame::ThreadCardFrame(QColor ColorScheme::*fill, double borderOpacity, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_borderOpacity(borderOpacity)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column->setSpacing(0);
}

void ThreadCardFrame::centreIn(QWidget* owner, double maxContentWidth)
{
    // The owner must not have a layout yet, as a widget accepts only one. addWidget also makes the
    // card a child of the owner.
    m_host = new CentredLayout(owner, maxContentWidth);
    m_host->addWidget(this);
}

void ThreadCardFrame::setMaxContentWidth(double maxContentWidth)
{
    if (m_host) {
        m_host->setMaxWidth(maxContentWidth);
    }
}

void ThreadCardFrame::paintEvent(QPaintEvent* event)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, m_borderOpacity), 1));
    painter.setBrush(scheme.*m_fill);
    // A card can be thousands of pixels high: only the band around the exposed part is drawn,
    // with its cut edges far enough out of the clip that the pixels inside are the same.
    const QRect exposed = event->rect();
    painter.setClipRect(exposed);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Twice the radius plus 2 is 34. With rows 1000 to 1099 exposed in a tall card, the box runs
    // from 966 to 1133, so the false corners at its cut ends stay outside the clip.
    const qreal margin = 2 * kRadius + 2;
    box.setTop(std::max(box.top(), exposed.top() - margin));
    box.setBottom(std::min(box.bottom(), exposed.bottom() + margin));
    painter.drawRoundedRect(box, kRadius, kRadius);
}
