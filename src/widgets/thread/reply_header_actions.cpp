#include "widgets/thread/reply_header_actions.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/post_client_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kGap = 6;
constexpr int kBoxSize = 32;
constexpr double kRadius = 10;
constexpr double kClientIconSize = 16;
constexpr double kMoreIconSize = 18;
constexpr int kPillPadding = 10;

void paintBox(QPainter& painter, const QRectF& box, const QColor& fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

// The client's icon in a rounded box, with the client's name as tooltip.
class ClientBadge final : public QWidget {
public:
    ClientBadge(appIcons::Glyph glyph, const QString& tooltip, QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
    {
        setObjectName(QStringLiteral("reply-header-client-badge"));
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setFixedSize(kBoxSize, kBoxSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        paintBox(painter, QRectF(rect()), scheme.surfaceContainerHighest);
        appIcons::paint(painter, QRectF(rect()), m_glyph, scheme.onSurfaceVariant, kClientIconSize);
    }

private:
    appIcons::Glyph m_glyph;
};

// The round-cornered three-dot button.
class MoreButton final : public HoverButton {
public:
    explicit MoreButton(QWidget* parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("reply-header-more-button"));
        setToolTip(QStringLiteral("更多操作"));
        setAccessibleName(QStringLiteral("更多操作"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(kBoxSize, kBoxSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        QColor fill = Qt::transparent;
        if (isDown()) {
            fill = withAlpha(scheme.onSurfaceVariant, 0.12);
        } else if (isHovered()) {
            fill = withAlpha(scheme.onSurfaceVariant, 0.08);
        }
        paintBox(painter, QRectF(rect()), fill);
        if (hasKeyboardFocus()) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
        }
        appIcons::paint(painter, QRectF(rect()), appIcons::dotsHorizontal, scheme.onSurfaceVariant,
                        kMoreIconSize);
    }
};

} // namespace

// "#" and the floor number in bold, in a rounded box at least 32 high.
class ReplyHeaderActions::FloorPill final : public QWidget {
public:
    explicit FloorPill(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("reply-header-floor-pill"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setNumber(int number)
    {
        m_text = QLatin1Char('#') + QString::number(number);
        setAccessibleName(m_text);
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(pillFont());
        return {metrics.horizontalAdvance(m_text) + 2 * kPillPadding,
                std::max(kBoxSize, metrics.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        paintBox(painter, QRectF(rect()), scheme.surfaceContainerHighest);
        painter.setFont(pillFont());
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

    void changeEvent(QEvent* event) override
    {
        if (isThemeChangeEvent(event)) {
            updateGeometry();
        }
        QWidget::changeEvent(event);
    }

private:
    QFont pillFont() const
    {
        QFont font = PelorandThemeContext::font(this, TextRole::labelMedium);
        font.setWeight(QFont::Bold);
        return font;
    }

    QString m_text;
};

ReplyHeaderActions::ReplyHeaderActions(PostClient client, int floorNumber, bool hasMoreActions,
                                       QWidget* parent)
    : QWidget(parent)
    , m_floorNumber(floorNumber)
{
    setObjectName(QStringLiteral("reply-header-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    if (const auto glyph = postClientIcon::glyph(client)) {
        row->addWidget(new ClientBadge(*glyph, postClientIcon::tooltip(client), this));
    }
    m_floorPill = new FloorPill(this);
    m_floorPill->setNumber(floorNumber);
    m_floorPill->setVisible(floorNumber > 0);
    row->addWidget(m_floorPill);
    if (hasMoreActions) {
        auto* more = new MoreButton(this);
        connect(more, &QAbstractButton::clicked, this, &ReplyHeaderActions::moreActionsRequested);
        row->addWidget(more);
    }
}

bool ReplyHeaderActions::hasVisibleActions(PostClient client, int floorNumber, bool hasMoreActions)
{
    return postClientIcon::glyph(client).has_value() || floorNumber > 0 || hasMoreActions;
}

void ReplyHeaderActions::setFloorNumber(int floorNumber)
{
    if (floorNumber == m_floorNumber) {
        return;
    }
    m_floorNumber = floorNumber;
    m_floorPill->setNumber(floorNumber);
    m_floorPill->setVisible(floorNumber > 0);
}
