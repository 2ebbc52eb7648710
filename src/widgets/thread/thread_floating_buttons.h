#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

class QVariantAnimation;

// A small round-cornered floating button of the thread page that scrolls it (top, start of the
// replies, bottom). It shows and hides with a fade and a scale from 0.86 over 180 ms; its object
// name is its key and "_visible" or "_hidden". Hidden, it takes no clicks.
class ThreadQuickScrollButton final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int kSize = 40;

    ThreadQuickScrollButton(QString key, appIcons::Glyph glyph, const QString& tooltip,
                            QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    // From 0 (hidden) to 1 (shown), while it animates too.
    double progress() const { return m_progress; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    appIcons::Glyph m_glyph;
    QVariantAnimation* m_animation;
    double m_progress = 0;
    bool m_shown = false;
};

// The thread page's reply button: a floating button with the edit icon.
class ThreadReplyButton final : public HoverButton {
    Q_OBJECT

public:
    static constexpr int kSize = 56;

    explicit ThreadReplyButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
