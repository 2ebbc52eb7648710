/*
 * Builds the parts of the panel once, mostly hidden, and lets the setters fill, show and hide
 * them. The parts sit in a column of limited width, which the outer layout centres between two
 * stretches. Icon and spinner share one box, and m_busy decides which of them shows. Each public
 * setter ends in partsChanged(), so that the outer layout asks the column for its new size, while
 * applyStyle() renews the details' font and colour and the button's icon.
 */
#include "widgets/common/state_panel.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxColumnWidth = 420;
constexpr int kBareIconSize = 44;
constexpr int kShapedIconSize = 72;
constexpr int kShapedGlyphSize = 36;
constexpr double kSquareRadius = 20;
constexpr int kSpinnerSize = 40;
constexpr int kButtonIconSize = 18;

// Text of nothing but white space counts as blank; the label still receives it, but stays hidden
// and takes no room.
bool hasText(const QString& text)
{
    return !text::trimmed(text).isEmpty();
}

QColor actionContentColor(const ColorScheme& scheme, ButtonVariant variant)
{
    // There is no default case, so a compiler can warn about a variant that is added but not
    // listed. Such a variant would get the primary colour.
    switch (variant) {
    case ButtonVariant::filled:
        return scheme.onPrimary;
    case ButtonVariant::tonal:
        return scheme.onSecondaryContainer;
    case ButtonVariant::errorOutlined:
        return scheme.error;
    case ButtonVariant::outlined:
    case ButtonVariant::text:
        break;
    }
    return scheme.primary;
}

} // namespace

class StatePanel::StateIcon final : public QWidget {
public:
    explicit StateIcon(QWidget* parent)
        : QWidget(parent)
    {
        // An empty icon is a bare one, so the widget has its fixed size of 44 from the start.
        setIcon({});
    }

    void setIcon(const Icon& icon)
    {
        m_icon = icon;
        // The widget is as large as the shape: 44 for a bare glyph, 72 for a circle or square. A
        // shaped glyph of 36 then has (72 - 36) / 2 = 18 around it.
        const int size = icon.shape == IconShape::bare ? kBareIconSize : kShapedIconSize;
        setFixedSize(size, size);
        update();
    }

    // Glyph 0 stands for no icon; the panel uses this to decide whether the icon's box takes any
    // room.
    bool hasGlyph() const { return m_icon.glyph != 0; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        int glyphSize = kBareIconSize;
        if (m_icon.shape != IconShape::bare) {
            glyphSize = kShapedGlyphSize;
            painter.setPen(Qt::NoPen);
            // Background and ink are pointers to members of the scheme, not colours, so each paint
            // looks them up in the current theme and a stored icon never holds an outdated colour.
            painter.setBrush(s.*m_icon.background);
            if (m_icon.shape == IconShape::circle) {
                painter.drawEllipse(box);
            } else {
                painter.drawRoundedRect(box, kSquareRadius, kSquareRadius);
            }
        }
        appIcons::paint(painter, box, m_icon.glyph, s.*m_icon.ink, glyphSize);
    }

private:
    Icon m_icon;
};

StatePanel::StatePanel(QWidget* parent)
    : QWidget(parent)
{
    // The panel takes the height it is offered, which gives the stretches around the column
    // something to divide.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* column = new QWidget(this);
    m_column = column;
    column->setMaximumWidth(kMaxColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);

    // Hidden parts take their gaps with them, so each gap lives inside the part below it.
    m_iconBox = new QWidget(column);
    auto* iconLayout = new QVBoxLayout(m_iconBox);
    // The 12 here adds to the column's spacing of 8, so the next part starts 20 below the icon.
    // Both disappear when the box is hidden.
    iconLayout->setContentsMargins(0, 0, 0, 12);
    m_icon = new StateIcon(m_iconBox);
    m_spinner = new CircularSpinner(kSpinnerSize, m_iconBox);
    iconLayout->addWidget(m_icon, 0, Qt::AlignHCenter);
    iconLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    // The icon itself is not hidden, just its box, which matches the initial state of not being
    // busy.
    m_spinner->hide();
    m_iconBox->hide();

    m_title = new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 3, column);
    m_title->setWeight(QFont::DemiBold);
    m_message = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 4, column);
    for (ClampedLabel* label : {m_title, m_message}) {
        label->setAlignment(Qt::AlignHCenter);
        label->hide();
    }
    m_details = new QLabel(column);
    // Details that happen to contain tags are shown literally instead of being read as rich text.
    m_details->setTextFormat(Qt::PlainText);
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->hide();

    m_actionBox = new QWidget(column);
    auto* actionLayout = new QVBoxLayout(m_actionBox);
    // Together with the column's spacing the button stands 8 + 16 = 24 below the part above it.
    actionLayout->setContentsMargins(0, 16, 0, 0);
    m_action = new QPushButton(m_actionBox);
    m_action->setCursor(Qt::PointingHandCursor);
    // The initial variant has to be applied here, because setAction() applies one just when it
    // differs from m_actionVariant.
    setButtonVariant(m_action, m_actionVariant);
    actionLayout->addWidget(m_action, 0, Qt::AlignHCenter);
    m_actionBox->hide();
    connect(m_action, &QPushButton::clicked, this, &StatePanel::actionTriggered);

    columnLayout->addWidget(m_iconBox);
    columnLayout->addWidget(m_title);
    columnLayout->addWidget(m_message);
    columnLayout->addWidget(m_details);
    columnLayout->addWidget(m_actionBox);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    // Spare height is split 2 to 3: of 100 spare, 40 goes above the column and 60 below.
    layout->addStretch(2);
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch(3);

    // applyStyle() uses the details label and the button, so it is registered after both exist.
    followTheme(this, [this] { applyStyle(); });
}

void StatePanel::setIcon(const Icon& icon)
{
    m_icon->setIcon(icon);
    // While busy, a new icon is stored but stays hidden; setBusy(false) brings it up.
    m_icon->setVisible(!m_busy);
    m_iconBox->setVisible(m_busy || m_icon->hasGlyph());
    partsChanged();
}

void StatePanel::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_icon->setVisible(!busy);
    // When busy ends and no glyph was set, the whole box goes, so no gap is left above the title.
    m_iconBox->setVisible(busy || m_icon->hasGlyph());
    partsChanged();
}

void StatePanel::setTitle(const QString& title)
{
    m_title->setDisplayText(title);
    m_title->setVisible(hasText(title));
    partsChanged();
}

void StatePanel::setMessage(const QString& message)
{
    m_message->setDisplayText(message);
    m_message->setVisible(hasText(message));
    partsChanged();
}

void StatePanel::setDetails(const QString& details)
{
    m_details->setText(details);
    m_details->setVisible(hasText(details));
    partsChanged();
}

void StatePanel::setAction(const QString& text, appIcons::Glyph glyph, ButtonVariant variant)
{
    m_action->setText(text);
    m_actionGlyph = glyph;
    if (variant != m_actionVariant) {
        m_actionVariant = variant;
        setButtonVariant(m_action, variant);
    }
    m_actionBox->setVisible(hasText(text));
    // Runs after the glyph and variant are stored, since it reads both to draw the button's icon.
    applyStyle();
    partsChanged();
}

void StatePanel::partsChanged()
{
    // The panel's layout keeps the column's size until the column lays itself out on the next
    // turn of the event loop; a panel shown before then must already use the new size.
    m_column->updateGeometry();
}

// Returned as a plain QWidget because StateIcon is private and defined in this source alone.
QWidget* StatePanel::iconWidget() const
{
    return m_icon;
}

void StatePanel::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_details->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_details, scheme.onSurfaceVariant);
    if (m_actionGlyph) {
        // The icon is made in one fixed colour, so it has to be made again whenever the scheme or
        // the variant changes.
        m_action->setIcon(appIcons::icon(m_actionGlyph, actionContentColor(scheme, m_actionVariant),
                                         kButtonIconSize));
    } else {
        // Clears the icon that an earlier action may have left on the button.
        m_action->setIcon(QIcon());
    }
}
