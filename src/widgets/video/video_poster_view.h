#pragma once

#include "widgets/common/hover_button.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class CircularSpinner;
class ImageLoader;

// The round action in the middle of a video poster: a play arrow when the video can play, an
// information mark (taking no taps) when it cannot, a spinner while the video loads.
class VideoPosterAction final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 34;
    static constexpr int kButtonSize = kIconSize + 2 * 8;
    static constexpr int kSpinnerSize = 24;
    static constexpr int kLoadingSize = kSpinnerSize + 2 * 18;

    explicit VideoPosterAction(QWidget* parent = nullptr);

    void setState(bool playable, bool loading);
    bool isPlayable() const { return m_playable; }
    bool isLoading() const { return m_loading; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool takesTaps() const { return m_playable && !m_loading; }

    CircularSpinner* m_spinner;
    bool m_playable = false;
    bool m_loading = false;
};

// The poster of an inline video: the cover picture filling the box (or a placeholder), a shade
// darkening towards the bottom and the poster action in the middle.
class VideoPosterView final : public QWidget {
    Q_OBJECT

public:
    VideoPosterView(ImageLoader* loader, std::optional<QUrl> cover, QWidget* parent = nullptr);

    VideoPosterAction* action() const { return m_action; }
    // The action's state, kept in the middle whatever its size.
    void setActionState(bool playable, bool loading);
    void setTopCornerRadius(double radius);
    bool isCoverBroken() const { return m_broken; }
    bool hasCoverImage() const { return !m_cover.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoPosterAction* m_action;
    bool m_hasCoverUrl = false;
    bool m_broken = false;
    QImage m_cover;
    double m_radius = 0;
};
