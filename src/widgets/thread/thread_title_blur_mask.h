#pragma once

#include "utils/thread_title_mask_rules.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// Covers a title view with a blurred, tinted cover while its title matches a mask rule. A tap on
// the cover reveals the title and goes no further; later taps reach the view underneath. A new
// title or a change of the enabled flag covers the title again.
class ThreadTitleBlurMask final : public QWidget {
    Q_OBJECT

public:
    // Takes the child over and lays it out over the whole mask.
    explicit ThreadTitleBlurMask(QWidget* child, QWidget* parent = nullptr);
    ~ThreadTitleBlurMask() override;

    QWidget* child() const { return m_child; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    // Whether masking applies at all (named apart from QWidget::setEnabled).
    bool isMaskEnabled() const { return m_maskEnabled; }
    void setEnabledMask(bool enabled);
    double borderRadius() const { return m_borderRadius; }
    void setBorderRadius(double radius);
    const QList<ThreadTitleMaskRule>& rules() const { return m_rules; }
    void setRules(const QList<ThreadTitleMaskRule>& rules);

    bool isRevealed() const { return m_revealed; }
    // The rule whose cover shows now; none when the child shows plainly.
    const std::optional<ThreadTitleMaskRule>& activeRule() const { return m_activeRule; }
    bool isCovered() const { return m_activeRule.has_value(); }
    void reveal();

    // The child's content changed: the cover's picture of it is made again on the next paint.
    void invalidateCover();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Cover;

    void updateCover();

    QWidget* m_child;
    Cover* m_cover = nullptr;
    QString m_title;
    QList<ThreadTitleMaskRule> m_rules;
    std::optional<ThreadTitleMaskRule> m_activeRule;
    double m_borderRadius = 8;
    bool m_maskEnabled = true;
    bool m_revealed = false;
};
