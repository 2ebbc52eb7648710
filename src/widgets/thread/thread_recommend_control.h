#pragma once

#include "models/thread/thread_recommend_status_snapshot.h"
#include "theme/app_icons.h"

#include <QColor>
#include <QWidget>

class CircularSpinner;
class HoverButton;
struct ColorScheme;

// How the recommend control looks in a recommend state.
struct ThreadRecommendVisual {
    appIcons::Glyph icon = 0;
    QColor background;
    QColor content;
    QColor border;
    bool spinner = false;

    static ThreadRecommendVisual resolve(ThreadRecommendState state, const ColorScheme& scheme);
};

// The recommend control at the start of the thread's bottom bar: the "推荐" segment (key
// "thread-bottom-recommend-main") and, unless the page probes the state by itself, the probe
// button (key "thread-bottom-recommend-refresh", tooltip "探测推荐状态") behind a divider. The
// control is keyed "thread-bottom-recommend-single" without the probe button, else
// "thread-bottom-recommend-segmented". While the state is checking the segment shows a spinner
// and neither part takes taps.
class ThreadRecommendControl final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadRecommendControl(QWidget* parent = nullptr);

    void setState(ThreadRecommendState state, bool autoProbe);
    ThreadRecommendState state() const { return m_state; }
    bool autoProbe() const { return m_autoProbe; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void recommendTapped();
    void probeTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Segment;
    class ProbeButton;

    int mainWidth() const;
    void place();

    Segment* m_main;
    ProbeButton* m_probe;
    CircularSpinner* m_spinner;
    ThreadRecommendState m_state = ThreadRecommendState::unknown;
    bool m_autoProbe = false;
};
