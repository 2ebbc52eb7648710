#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QVariantAnimation;

// What the reply sheet answers: the label in bold primary and, below it, the preview in a
// tinted box; each shown only when not blank.
class ComposerContextPreviewBody final : public QWidget {
    Q_OBJECT

public:
    explicit ComposerContextPreviewBody(QWidget* parent = nullptr);

    void setContent(const QString& label, const QString& preview);
    bool hasPreview() const;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    void applyTheme();

    QLabel* m_label;
    QWidget* m_previewBox;
    QLabel* m_preview;
};

// The collapse toggle under a long context: a label and a down arrow that turns half a turn
// while the context is expanded.
class ComposerContextToggle final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kTurnDurationMs = 220;

    explicit ComposerContextToggle(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    // 0 pointing down, 1 turned half a turn.
    double turn() const { return m_turn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_turn = 0;
    QVariantAnimation* m_animation;
};

// The context card of the reply sheet: a rounded, bordered card around the body. A body taller
// than kCollapsedHeight at the card's width is collapsible: collapsed, it is clipped to that
// height with a fade over its bottom (when there is a preview), and the toggle "展开回复" /
// "收起回复" below it switches between clipped and whole. Size changes of the box animate.
//
// Object names: the card "reply-composer-context-card", the clipping box
// "reply-composer-context-preview", the fade "reply-composer-context-fade", the toggle
// "reply-composer-context-toggle".
class ComposerContextPreviewCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCollapsedHeight = 132;
    static constexpr int kFadeHeight = 52;
    static constexpr int kResizeDurationMs = 260;

    ComposerContextPreviewCard(const QString& label, const QString& preview,
                               QWidget* parent = nullptr);

    void setContent(const QString& label, const QString& preview);
    bool isCollapsible() const { return m_collapsible; }
    bool isExpanded() const { return m_expanded; }
    // Flips between clipped and whole; nothing when not collapsible.
    void toggleExpanded();
    // The body's height at the card's width.
    int bodyHeight() const { return m_bodyHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Measures the body at the card's width and applies the collapse rule.
    void measure();
    void placeBox(bool animate);
    void setBoxHeight(int height);
    int boxWidth() const;

    QWidget* m_box;
    ComposerContextPreviewBody* m_body;
    QWidget* m_fade;
    ComposerContextToggle* m_toggle;
    QVariantAnimation* m_resize;
    bool m_collapsible = false;
    bool m_expanded = false;
    int m_bodyHeight = 0;
};
