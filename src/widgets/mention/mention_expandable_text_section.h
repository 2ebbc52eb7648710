#pragma once

#include "theme/text_theme.h"

#include <QColor>
#include <QWidget>

class ClampedLabel;
class CrossFadeSwitcher;
class QLabel;

enum class MentionExpandableTextStyle { textLink, fade };

// Plain text limited to maxLines lines. Text that fits shows alone. Longer text cross-fades
// between the limited view and the whole text (240 ms open, 200 ms close); a tap on the limited
// view opens it. With textLink, "展开"/"收起" below toggles it; with fade, the limited view ends
// in a 36 high fade into fadeColor (the card's colour when invalid) with a down arrow, and the
// open text has an up arrow below that closes it. A new view starts closed.
class MentionExpandableTextSection final : public QWidget {
    Q_OBJECT

public:
    MentionExpandableTextSection(const QString& text, int maxLines, TextRole role,
                                 double lineHeight, MentionExpandableTextStyle style,
                                 QColor fadeColor = {}, QWidget* parent = nullptr);

    bool overflows() const { return m_overflows; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The action below the text ("展开"/"收起" or the arrow), none while it does not show.
    QWidget* action() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Fade;

    void updateOverflow();
    void syncAction();

    QString m_text;
    int m_maxLines;
    MentionExpandableTextStyle m_style;
    ClampedLabel* m_plain;
    CrossFadeSwitcher* m_switcher;
    QWidget* m_collapsed;
    ClampedLabel* m_limited;
    Fade* m_fade = nullptr;
    ClampedLabel* m_full;
    QLabel* m_link = nullptr;
    QWidget* m_upArrow = nullptr;
    bool m_overflows = false;
    bool m_expanded = false;
    int m_measuredWidth = -1;
};
