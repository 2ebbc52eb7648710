#pragma once

#include "models/composer/thread_publish_options.h"

#include <QWidget>

class QLabel;
class QVariantAnimation;
class VisibilityOptionLabel;
class VisibilitySwitchTrack;

// Who may see the thread: a rounded panel with the heading "可见性", the line "发送后的可见范围。"
// and, at full width, a two-segment switch whose selection slides between "公开可见" (object
// name "thread_publish_visibility_public") and "仅自己可见"
// ("thread_publish_visibility_self_only"). Choosing the other segment only asks for it
// (visibilityChosen); the owner sets it.
class VisibilitySelector final : public QWidget {
    Q_OBJECT

public:
    explicit VisibilitySelector(ThreadPublishVisibility visibility, QWidget* parent = nullptr);

    ThreadPublishVisibility visibility() const { return m_visibility; }
    // Moves the selection there, sliding when shown.
    void setVisibility(ThreadPublishVisibility visibility);
    VisibilityOptionLabel* option(ThreadPublishVisibility visibility) const;

Q_SIGNALS:
    void visibilityChosen(ThreadPublishVisibility visibility);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    ThreadPublishVisibility m_visibility;
    QLabel* m_heading;
    QLabel* m_line;
    VisibilitySwitchTrack* m_track;
    VisibilityOptionLabel* m_public;
    VisibilityOptionLabel* m_selfOnly;
};
