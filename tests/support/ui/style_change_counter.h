#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the style changes a widget is told of.
class StyleChangeCounter final : public QObject {
public:
    explicit StyleChangeCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange) {
            ++count;
        }
        return false;
    }
};
