#include "widgets/thread/thread_bottom_bar_overflow_sheet.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/detach.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/sheet_host.h"

#include <QPainter>

namespace {

constexpr int kRowHeight = 52;
constexpr int kPaddingX = 16;
constexpr int kIconSize = 22;
constexpr int kIconGap = 16;
constexpr double kRadius = 14;
const QString kKeyPrefix = QStringLiteral("thread-bottom-bar-more-");

// One row of the sheet: icon, label and, when selected, a check mark at the end.
class OverflowRow final : public HoverButton {
public:
    OverflowRow(const ThreadBottomBarActionSpec& action, QWidget* parent)
        : HoverButton(parent)
        , m_icon(action.icon)
        , m_selected(action.selected)
    {
        setObjectName(kKeyPrefix + action.id);
        setText(action.label);
        setAccessibleName(action.label);
        setEnabled(action.enabled);
        setCursor(action.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {280, kRowHeight}; }
    QSize minimumSizeHint() const override { return {160, kRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isEnabled() && (isDown() || isHovered())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, stateLayer::opacity(isDown())));
            painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
        }
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()), kRadius, scheme.primary);
        }
        const QColor disabled = withAlpha(scheme.onSurface, 0.38);
        const QColor iconColor = !isEnabled() ? disabled
                                 : m_selected ? scheme.primary
                                              : scheme.onSurfaceVariant;
        const double top = (height() - kIconSize) / 2.0;
        appIcons::paint(painter, QRectF(kPaddingX, top, kIconSize, kIconSize), m_icon, iconColor,
                        kIconSize);
        const int textLeft = kPaddingX + kIconSize + kIconGap;
        int textRight = width() - kPaddingX;
        if (m_selected) {
            textRight -= kIconSize + kIconGap;
            appIcons::paint(painter,
                            QRectF(width() - kPaddingX - kIconSize, top, kIconSize, kIconSize),
                            appIcons::check, scheme.primary, kIconSize);
        }
        painter.setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
        painter.setPen(isEnabled() ? scheme.onSurface : disabled);
        const QRect textBox(textLeft, 0, std::max(0, textRight - textLeft), height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    appIcons::Glyph m_icon;
    bool m_selected;
};

} // namespace

void showThreadBottomBarOverflowSheet(QWidget* context, QList<ThreadBottomBarActionSpec> actions)
{
    if (!context || actions.isEmpty()) {
        return;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("thread-bottom-bar-more-sheet"));
    sheet->setTitle(QStringLiteral("更多操作"));
    for (const ThreadBottomBarActionSpec& action : std::as_const(actions)) {
        auto* row = new OverflowRow(action, sheet);
        QObject::connect(row, &QAbstractButton::clicked, sheet,
                         [sheet, id = action.id] { sheet->closeWith(id); });
        sheet->addContent(row);
    }
    detach(sheet->openAndWait(), context, QStringLiteral("open the more actions sheet"),
           [actions](const std::optional<QVariant>& chosen) {
               if (!chosen) {
                   return;
               }
               const QString id = chosen->toString();
               for (const ThreadBottomBarActionSpec& action : actions) {
                   if (action.id == id && action.enabled && action.onTap) {
                       action.onTap();
                       break;
                   }
               }
           });
}
