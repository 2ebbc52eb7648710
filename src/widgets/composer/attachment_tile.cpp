#include "widgets/composer/attachment_tile.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_attachment_state_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTileBadgeSize = 44;
constexpr int kTileRemoveIconSize = 20;
// The style's buttons keep 12 on each side of the icon.
constexpr int kTileRemoveButtonSize = 40;
constexpr double kTileRadius = 14;

// The kind's icon in a rounded square of the secondary container colour.
class AttachmentKindBadge final : public QWidget {
public:
    AttachmentKindBadge(ComposerAttachmentType type, QWidget* parent)
        : QWidget(parent)
        , m_type(type)
    {
        setFixedSize(kTileBadgeSize, kTileBadgeSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const appIcons::Glyph glyph =
            m_type == ComposerAttachmentType::video ? appIcons::video : appIcons::image;
        appIcons::paint(painter, QRectF(rect()), glyph, scheme.onSecondaryContainer, 22);
    }

private:
    ComposerAttachmentType m_type;
};

} // namespace

AttachmentTile::AttachmentTile(const ComposerAttachment& attachment, std::function<void()> onRemove,
                               QWidget* parent)
    : QWidget(parent)
    , m_attachment(attachment)
    , m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("composer-attachment-tile-") + attachment.id);

    auto* label = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this);
    label->setObjectName(QStringLiteral("composer-attachment-label"));
    label->setWeight(QFont::Bold);
    label->setDisplayText(attachment.label);
    auto* state = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
    state->setObjectName(QStringLiteral("composer-attachment-state"));
    state->setDisplayText(composerAttachmentStateText(attachment));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(label);
    texts->addWidget(state);
    const QString path = text::trimmed(attachment.localPath.value_or(QString()));
    if (!path.isEmpty()) {
        auto* pathLine =
            new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
        pathLine->setObjectName(QStringLiteral("composer-attachment-path"));
        pathLine->setDisplayText(path);
        pathLine->setToolTip(path);
        texts->addWidget(pathLine);
    }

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

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(12);
    layout->addWidget(new AttachmentKindBadge(attachment.type, this), 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);
    followTheme(this, [this] { applyStyle(); });
}

void AttachmentTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
}

void AttachmentTile::applyStyle()
{
    m_remove->setIcon(appIcons::icon(appIcons::close,
                                     PelorandThemeContext::colorScheme(this).onSurfaceVariant,
                                     kTileRemoveIconSize));
}
