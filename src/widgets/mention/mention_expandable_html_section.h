#pragma once

#include <QWidget>

class AppSettingsViewModel;
class ImageLoader;
class PelorandHtmlWidget;

// The quoted reply of a light item, rendered by the post renderer without image shrinking or
// image taps. When its text without tags is longer than 90 characters it starts collapsed to a
// 120 high window that fades into the tertiary container colour with a down arrow; a tap on the
// window opens it, and an up arrow under the open quote closes it. Link taps leave as signals.
class MentionExpandableHtmlSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCollapsedHeight = 120;

    MentionExpandableHtmlSection(const QString& html, ImageLoader* loader,
                                 AppSettingsViewModel* settings, QWidget* parent = nullptr);

    bool collapses() const { return m_collapses; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    PelorandHtmlWidget* html() const { return m_html; }

Q_SIGNALS:
    void linkTapped(const QString& href);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Window;

    void placeHtml();

    PelorandHtmlWidget* m_html;
    Window* m_window = nullptr;
    QWidget* m_upArrow = nullptr;
    bool m_collapses;
    bool m_expanded = false;
};
