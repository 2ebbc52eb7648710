/*
 * Lays out and paints one attachment row by hand, with the remove button as its one child widget.
 * The constructor fixes the texts, and applyStyle() supplies the fonts on which all measuring
 * rests. The size hints, textColumn() and resizeEvent() share the same paddings and gaps, so a
 * change to one of these sums has to be made in the others too. Painting and the tooltip both take
 * the path line's place from pathLineRect().
 */
#include "widgets/composer/attachment_tile.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_attachment_state_text.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kTileBadgeSize = 44;
constexpr double kTileBadgeRadius = 12;
constexpr int kTileBadgeIconSize = 22;
constexpr int kTileRemoveIconSize = 20;
// The style's buttons keep 12 on each side of the icon.
constexpr int kTileRemoveButtonSize = 40;
constexpr double kTileRadius = 14;
constexpr int kTileLeftPadding = 12;
constexpr int kTileRightPadding = 8;
constexpr int kTileVerticalPadding = 10;
constexpr int kTileGap = 12;
constexpr int kTileLineGap = 2;
// The texts' column is never narrower than this, however narrow the row.
constexpr int kTileMinimumTextWidth = 48;

// The local path shown under the state: a built-in emotion's picture lies among the program's
// own resources, a path that means nothing to the writer, who sees the picture's name above.
QString shownLocalPath(const ComposerAttachment& attachment)
{
    // An attachment without a local path and one with a blank path both give an empty string,
    // which means no third line.
    const QString path = text::trimmed(attachment.localPath.value_or(QString()));
    return path.startsWith(QStringLiteral(":/")) ? QString() : path;
}

} // namespace

// The state and path texts are worked out once here and have no setter, so a changed attachment
// needs a new tile.
AttachmentTile::AttachmentTile(const ComposerAttachment& attachment, std::function<void()> onRemove,
                               QWidget* parent)
    : QWidget(parent)
    , m_attachment(attachment)
    , m_onRemove(std::move(onRemove))
    , m_label(attachment.label)
    , m_state(composerAttachmentStateText(attachment))
    , m_path(shownLocalPath(attachment))
{
    setObjectName(QStringLiteral("composer-attachment-tile-") + attachment.id);
    setAccessibleName(m_label);
    setAccessibleDescription(m_path.isEmpty() ? m_state : m_state + QLatin1Char('\n') + m_path);
    // The height is fixed to the one sizeHint() gives, while the width may grow or shrink with the
    // panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("composer-attachment-remove-button"));
    m_remove->setToolTip(QStringLiteral("移除"));
    m_remove->setAccessibleName(QStringLiteral("移除"));
    m_remove->setAutoRaise(true);
    m_remove->setFixedSize(kTileRemoveButtonSize, kTileRemoveButtonSize);
    m_remove->setIconSize(QSize(kTileRemoveIconSize, kTileRemoveIconSize));
    m_remove->setCursor(Qt::PointingHandCursor);
    setButtonVariant(m_remove, ButtonVariant::text);
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_onRemove) {
            m_onRemove();
        }
    });
    // This runs applyStyle() at once, and that sets the button's icon, so m_remove has to exist by
    // now.
    followTheme(this, [this] { applyStyle(); });
}

// Adds up the label line, the state line and, if there is a path, a third line. With line spacings
// of 20 and 16 this is 20 + 2 + 16 = 38, or 56 with a path.
int AttachmentTile::textsHeight() const
{
    const int detail = QFontMetrics(m_detailFont).lineSpacing();
    int height = QFontMetrics(m_labelFont).lineSpacing() + kTileLineGap + detail;
    if (!m_path.isEmpty()) {
        height += kTileLineGap + detail;
    }
    return height;
}

// The parts beside the texts take 12 + 44 + 2 * 12 + 40 + 8 = 128 pixels, to which the widest text
// is added. The height is 20 of padding plus the tallest part: texts of 38 lose to the badge's 44
// and give 64, texts of 56 give 76.
QSize AttachmentTile::sizeHint() const
{
    const QFontMetrics label(m_labelFont);
    const QFontMetrics detail(m_detailFont);
    const int texts = std::max({label.horizontalAdvance(m_label), detail.horizontalAdvance(m_state),
                                detail.horizontalAdvance(m_path), kTileMinimumTextWidth});
    const int height =
        2 * kTileVerticalPadding + std::max({kTileBadgeSize, kTileRemoveButtonSize, textsHeight()});
    return {kTileLeftPadding + kTileBadgeSize + 2 * kTileGap + texts + kTileRemoveButtonSize +
                kTileRightPadding,
            height};
}

// The texts shrink to their minimum, 128 + 48 = 176 pixels in all. The height stays that of
// sizeHint(), because a narrow row cuts its lines instead of wrapping them.
QSize AttachmentTile::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return {kTileLeftPadding + kTileBadgeSize + 2 * kTileGap + kTileMinimumTextWidth +
                kTileRemoveButtonSize + kTileRightPadding,
            hint.height()};
}

// At a width of 300 the column runs from 68 to 300 - 8 - 40 - 12 = 240, so it is 172 wide. The
// block of lines is centred in the height, and the width never falls below 1, even in a row
// narrower than its fixed parts.
QRect AttachmentTile::textColumn() const
{
    const int left = kTileLeftPadding + kTileBadgeSize + kTileGap;
    const int right = width() - kTileRightPadding - kTileRemoveButtonSize - kTileGap;
    const int top = (height() - textsHeight()) / 2;
    return {left, top, std::max(1, right - left), textsHeight()};
}

QRect AttachmentTile::pathLineRect() const
{
    if (m_path.isEmpty()) {
        return {};
    }
    const QRect column = textColumn();
    const int detail = QFontMetrics(m_detailFont).lineSpacing();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A column at top 10 and
    // 56 high has its bottom at 65, so a path line of 16 starts at 50, right where the two lines
    // and gaps above it end.
    return {column.left(), column.bottom() + 1 - detail, column.width(), detail};
}

QString AttachmentTile::shownPathLine() const
{
    return QFontMetrics(m_detailFont).elidedText(m_path, Qt::ElideRight, textColumn().width());
}

bool AttachmentTile::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Without a path the rectangle is empty and contains no point, so no tooltip comes up.
        // Passing the rectangle on makes Qt hide the tip once the pointer leaves the path line.
        if (pathLineRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), m_path, this, pathLineRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void AttachmentTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The fonts are looked up again and the row measured anew. applyStyle() does not set the
    // widget's own font, so it does not bring on another font change.
    if (event->type() == QEvent::FontChange) {
        applyStyle();
    }
}

void AttachmentTile::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);

    const QRectF badge(kTileLeftPadding, (height() - kTileBadgeSize) / 2, kTileBadgeSize,
                       kTileBadgeSize);
    painter.setBrush(scheme.secondaryContainer);
    painter.drawRoundedRect(badge, kTileBadgeRadius, kTileBadgeRadius);
    const appIcons::Glyph glyph =
        m_attachment.type == ComposerAttachmentType::video ? appIcons::video : appIcons::image;
    appIcons::paint(painter, badge, glyph, scheme.onSecondaryContainer, kTileBadgeIconSize);

    const QRect column = textColumn();
    const QFontMetrics label(m_labelFont);
    const QFontMetrics detail(m_detailFont);
    const Qt::Alignment flags = Qt::AlignLeft | Qt::AlignVCenter;
    int y = column.top();
    painter.setFont(m_labelFont);
    painter.setPen(scheme.onSurface);
    painter.drawText(QRect(column.left(), y, column.width(), label.lineSpacing()), flags,
                     label.elidedText(m_label, Qt::ElideRight, column.width()));
    y += label.lineSpacing() + kTileLineGap;
    painter.setFont(m_detailFont);
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(QRect(column.left(), y, column.width(), detail.lineSpacing()), flags,
                     detail.elidedText(m_state, Qt::ElideRight, column.width()));
    if (!m_path.isEmpty()) {
        painter.drawText(pathLineRect(), flags, shownPathLine());
    }
}

void AttachmentTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the button, so it is placed again at every resize, in the space that
    // textColumn() leaves free on the right.
    m_remove->move(width() - kTileRightPadding - kTileRemoveButtonSize,
                   (height() - kTileRemoveButtonSize) / 2);
}

void AttachmentTile::applyStyle()
{
    m_labelFont = PelorandThemeContext::font(this, TextRole::titleSmall);
    m_labelFont.setWeight(QFont::Bold);
    m_detailFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    m_remove->setIcon(appIcons::icon(appIcons::close,
                                     PelorandThemeContext::colorScheme(this).onSurfaceVariant,
                                     kTileRemoveIconSize));
    // New fonts can change both size hints, so the parent layout has to ask for them again; a
    // repaint alone would keep the old height.
    updateGeometry();
    update();
}
