/*
 * Lays out a post's author: avatar, name with badges, time and place, and optionally an icon for
 * the client. The constructor builds all of it once from its own copy of the floor's data. Clicks
 * on the avatar or the name come in through eventFilter, which passes a completed click to
 * navigateToUserHome. That method opens nothing itself; it emits userHomeRequested with the
 * author's identity.
 */
#include "widgets/thread/author_info_widget.h"

#include "services/media/image_loader.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/local_time_text.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/author_avatar.h"
#include "widgets/thread/post_client_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarGap = 10;
constexpr int kNameMaxWidth = 220;
constexpr int kBadgeGap = 6;
constexpr int kLineGap = 4;
constexpr int kInfoGap = 8;
constexpr int kInfoRunGap = 2;
constexpr int kClientGap = 8;
constexpr int kClientBox = 28;
constexpr double kClientRadius = 8;
constexpr double kClientIconSize = 16;
constexpr int kBadgePaddingX = 8;
constexpr int kBadgePaddingY = 3;

// A small fully rounded badge of the author line.
PillBadge* metaBadge(const QString& text, QColor ColorScheme::*fill, QColor ColorScheme::*ink,
                     QWidget* parent)
{
    // Fill and ink name members of the colour scheme instead of fixed colours, so the look is not
    // tied to one theme.
    PillBadge::Look look;
    look.fill = fill;
    look.ink = ink;
    look.role = TextRole::labelSmall;
    look.paddingX = kBadgePaddingX;
    look.paddingY = kBadgePaddingY;
    return new PillBadge(text, look, parent);
}

QLabel* infoLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // Font and colour are set in this callback alone, so both come from the theme and from the
    // label's own place in the widget tree.
    followTheme(label, [label] {
        label->setFont(PelorandThemeContext::font(label, TextRole::labelMedium));
        setTextColor(label, PelorandThemeContext::colorScheme(label).onSurfaceVariant);
    });
    return label;
}

} // namespace

AuthorInfoWidget::AuthorInfoWidget(AppContext& context, FloorMeta meta, bool isStarter,
                                   bool showClientIcon, QWidget* parent)
    : QWidget(parent)
    , m_meta(std::move(meta))
{
    setObjectName(QStringLiteral("author-info"));
    // Refers to the member, because the constructor's parameter has been moved from by now.
    const Author& author = m_meta.author;
    const bool canOpenHome = preferredIdentity(author).has_value();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // AuthorAvatar accepts a null loader and shows its icon then, so no check is needed here.
    m_avatar = new AuthorAvatar(context.tryRead<ImageLoader>(), author.header, this);
    m_avatar->setObjectName(QStringLiteral("author-avatar"));
    m_avatar->setAccessibleName(author.puname);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    row->addSpacing(kAvatarGap);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLineGap);
    // The stretch gives this column the spare width, which pushes the client icon to the far end.
    row->addLayout(column, 1);

    // Has no parent because it joins the column further down. As a flow layout it can wrap the
    // badges below the name in a narrow window.
    auto* nameLine = new FlowLayout(nullptr, kBadgeGap, kBadgeGap);
    nameLine->setCentersRows(true);
    auto* name = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this);
    name->setObjectName(QStringLiteral("author-name"));
    name->setWeight(QFont::Bold);
    name->setDisplayText(text::singleLine(author.puname));
    name->setMaximumWidth(kNameMaxWidth);
    // eventFilter recognises the name by this pointer, so it has to be set before the filters are
    // installed below.
    m_name = name;
    nameLine->addWidget(name);
    if (author.adminsInfo) {
        auto* admin =
            metaBadge(text::singleLine(*author.adminsInfo), &ColorScheme::surfaceContainerHighest,
                      &ColorScheme::onSurfaceVariant, this);
        admin->setObjectName(QStringLiteral("author-admin-badge"));
        nameLine->addWidget(admin);
    }
    if (isStarter) {
        auto* starter = metaBadge(QStringLiteral("楼主"), &ColorScheme::primaryContainer,
                                  &ColorScheme::onPrimaryContainer, this);
        starter->setObjectName(QStringLiteral("author-starter-badge"));
        nameLine->addWidget(starter);
    }
    column->addLayout(nameLine);

    auto* infoLine = new FlowLayout(nullptr, kInfoGap, kInfoRunGap);
    infoLine->addWidget(infoLabel(QStringLiteral("author-time"), timeText(m_meta), this));
    const QString location = locationText(m_meta.location);
    // A blank location makes no label at all, so the line has no empty item or extra gap.
    if (!location.isEmpty()) {
        infoLine->addWidget(
            infoLabel(QStringLiteral("author-location"), text::singleLine(location), this));
    }
    column->addLayout(infoLine);

    if (showClientIcon) {
        // The gap is added together with the icon, so a client without a glyph leaves no empty
        // space at the end.
        if (const auto glyph = postClientIcon::glyph(m_meta.client)) {
            row->addSpacing(kClientGap);
            auto* box = new RoundedGlyphBox(*glyph, postClientIcon::tooltip(m_meta.client),
                                            {kClientBox, kClientRadius, kClientIconSize}, this);
            box->setObjectName(QStringLiteral("author-client-icon"));
            row->addWidget(box, 0, Qt::AlignTop);
        }
    }

    // Both get the filter even when the author has no identity to open; their left clicks are then
    // taken without effect, and the cursor keeps its usual shape.
    for (QWidget* target : {static_cast<QWidget*>(m_avatar), m_name}) {
        target->installEventFilter(this);
        if (canOpenHome) {
            target->setCursor(Qt::PointingHandCursor);
        }
    }
}

QString AuthorInfoWidget::timeText(const FloorMeta& meta)
{
    return text::localTimeText(meta.createdAt, meta.createdAtFormat,
                               text::RelativeWording::hanCharacter);
}

// A place such as " 北京 " becomes "IP:北京"; blanks alone give an empty string, on which the
// constructor relies to leave the label out.
QString AuthorInfoWidget::locationText(const QString& location)
{
    const QString value = text::trimmed(location);
    return value.isEmpty() ? QString() : QStringLiteral("IP:") + value;
}

// Turns a left press and release on the avatar or the name into one click; other events go on to
// the base class.
bool AuthorInfoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_avatar && watched != m_name) {
        return QWidget::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    // Checked before the cast below, which is valid just for mouse events.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return QWidget::eventFilter(watched, event);
    }
    // Take the press, so that the release comes back here.
    const auto* target = static_cast<QWidget*>(watched);
    // The release counts while it is still inside the pressed widget. On the 40 px avatar, letting
    // go at (39, 10) opens the page; dragging out to (45, 10) cancels the click.
    if (type == QEvent::MouseButtonRelease &&
        target->rect().contains(mouse->position().toPoint())) {
        navigateToUserHome();
    }
    // Consumes the press and the release, so the widgets behind do not treat them as a click of
    // their own.
    return true;
}

void AuthorInfoWidget::navigateToUserHome()
{
    // Looks up the identity again at click time and emits nothing when there is none, so receivers
    // get a usable value.
    if (const auto identity = preferredIdentity(m_meta.author)) {
        Q_EMIT userHomeRequested(*identity);
    }
}
