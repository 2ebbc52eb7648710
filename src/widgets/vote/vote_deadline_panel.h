#pragma once

#include <QWidget>

#include <optional>

class SettingsSwitch;
class QLabel;
class QSlider;

// The deadline of a poll: "截止时间" with a switch ("vote_panel_deadline_switch"), the days
// followed by " 天后截止" or "不设置则表示无截止时间", and with a deadline a slider from 1 to 7
// days ("vote_panel_deadline_slider") with "1 天" and "7 天" at its ends and the value shown
// while dragging. Changes are only asked for; setDeadline() shows them.
class VoteDeadlinePanel final : public QWidget {
    Q_OBJECT

public:
    explicit VoteDeadlinePanel(QWidget* parent = nullptr);

    void setDeadline(std::optional<int> days);
    SettingsSwitch* deadlineSwitch() const { return m_switch; }
    QSlider* slider() const { return m_slider; }
    QLabel* summary() const { return m_summary; }

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void daysChanged(double days);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();
    void showDragValue();

    QLabel* m_title;
    SettingsSwitch* m_switch;
    QLabel* m_summary;
    QWidget* m_sliderRow;
    QSlider* m_slider;
    QLabel* m_dragValue;
    QLabel* m_minLabel;
    QLabel* m_maxLabel;
};
