#pragma once

#include <QObject>

#include <functional>

class QScrollArea;
class QWidget;

// A scroll area whose content its owner sizes by hand, so that the owner decides the column's
// margins before the content takes its height. The area shows no frame, no horizontal bar and
// no background of its own, and leaves the content's size alone; the owner's relayout runs
// whenever the viewport is resized or the content's layout asks to be redone, and there it
// sets what depends on the width and calls fit().
class ScrollContentSizer final : public QObject {
    Q_OBJECT

public:
    // Puts the content into the area; belongs to the area.
    ScrollContentSizer(QScrollArea* area, QWidget* content, std::function<void()> relayout);
    ~ScrollContentSizer() override;

    // Gives the content the viewport's width and the height its layout needs at that width,
    // at least the viewport's.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* m_area;
    QWidget* m_viewport;
    QWidget* m_content;
    std::function<void()> m_relayout;
};
