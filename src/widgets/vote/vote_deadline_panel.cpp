/*
 * Shows a poll's deadline as a switch, a summary line and a day slider, and leaves the value
 * itself to the owner. A toggle or a slider move goes out as a signal; the summary and the slider
 * row change only once setDeadline() is called with the outcome. setDeadline() silences both
 * controls while it sets them, so showing a value is not reported back as an edit. The label above
 * the slider is the exception: it follows the slider directly.
 */
#include "widgets/vote/vote_deadline_panel.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/scroll_safe_slider.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/settings_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

VoteDeadlinePanel::VoteDeadlinePanel(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);

    m_title = new QLabel(QStringLiteral("截止时间"), this);
    m_switch = new SettingsSwitch(this);
    m_switch->setObjectName(QStringLiteral("vote_panel_deadline_switch"));
    m_switch->setAccessibleName(QStringLiteral("截止时间"));
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_switch);
    column->addLayout(header);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("vote_panel_deadline_summary"));
    column->addWidget(m_summary);

    m_sliderRow = new QWidget(this);
    auto* sliderColumn = new QVBoxLayout(m_sliderRow);
    sliderColumn->setContentsMargins(0, 4, 0, 0);
    sliderColumn->setSpacing(2);
    m_dragValue = new QLabel(m_sliderRow);
    m_dragValue->setAlignment(Qt::AlignCenter);
    // Its room is kept while it is hidden: the slider stays put under the finger.
    QSizePolicy dragValuePolicy = m_dragValue->sizePolicy();
    dragValuePolicy.setRetainSizeWhenHidden(true);
    m_dragValue->setSizePolicy(dragValuePolicy);
    m_dragValue->setVisible(false);
    m_slider = new ScrollSafeSlider(Qt::Horizontal, m_sliderRow);
    m_slider->setObjectName(QStringLiteral("vote_panel_deadline_slider"));
    // QSlider clamps its value to this range, so daysChanged carries a whole number from 1 to 7.
    m_slider->setRange(1, 7);
    m_slider->setSingleStep(1);
    // The default page step of 10 would jump from one end to the other; this keeps page keys and
    // groove clicks at one day.
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_minLabel = new QLabel(QStringLiteral("1 天"), m_sliderRow);
    m_maxLabel = new QLabel(QStringLiteral("7 天"), m_sliderRow);
    auto* ends = new QHBoxLayout;
    ends->addWidget(m_minLabel);
    ends->addStretch(1);
    ends->addWidget(m_maxLabel);
    sliderColumn->addWidget(m_dragValue);
    sliderColumn->addWidget(m_slider);
    sliderColumn->addLayout(ends);
    column->addWidget(m_sliderRow);

    connect(m_switch, &SettingsSwitch::toggled, this, &VoteDeadlinePanel::enabledChanged);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The label is brought up to date before the owner hears of the value. With slider
        // tracking on, as it is by default, this runs for each day passed during a drag.
        showDragValue();
        Q_EMIT daysChanged(value);
    });
    // Pressing the handle without moving it changes no value, so the press has to bring up the
    // label itself.
    connect(m_slider, &QSlider::sliderPressed, this, &VoteDeadlinePanel::showDragValue);
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_dragValue->setVisible(false); });
    followTheme(this, [this] { applyStyle(); });
    // Starts without a deadline: switch off, slider row hidden.
    setDeadline(std::nullopt);
}

void VoteDeadlinePanel::setDeadline(std::optional<int> days)
{
    {
        // Without the blocker, setChecked() would emit toggled, which is forwarded as
        // enabledChanged.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(days.has_value());
    }
    // For example, 3 gives "3 天后截止".
    m_summary->setText(days ? QString::number(*days) + QStringLiteral(" 天后截止")
                            : QStringLiteral("不设置则表示无截止时间"));
    m_sliderRow->setVisible(days.has_value());
    // Without a deadline the slider keeps its last value behind the hidden row. The blocker stops
    // daysChanged from going out for a value the owner has just supplied.
    if (days && m_slider->value() != *days) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(*days);
    }
    // The blocked valueChanged could not refresh the label, so it is done here.
    showDragValue();
}

void VoteDeadlinePanel::showDragValue()
{
    m_dragValue->setText(QString::number(m_slider->value()) + QStringLiteral(" 天"));
    // Keyboard and wheel changes update the text too, but the label appears only while the handle
    // is held down.
    m_dragValue->setVisible(m_slider->isSliderDown());
}

void VoteDeadlinePanel::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::titleSmall));
    setTextColor(m_title, scheme.onSurface);
    for (QLabel* label : {m_summary, m_minLabel, m_maxLabel, m_dragValue}) {
        label->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
        setTextColor(label, scheme.onSurfaceVariant);
    }
    // Must follow the loop, which has just given this label the same muted colour as the others.
    setTextColor(m_dragValue, scheme.primary);
    update();
}

void VoteDeadlinePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), 12);
}
