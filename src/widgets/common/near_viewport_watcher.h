#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QWidget;

// Tells widgets inside a scroll area (the outermost one around them) when they come near its
// visible part and when they go far
// from it, so that they can load what they show only when the reader may see it soon and let it
// go once the reader has moved on.
//
// A widget counts as near when it overlaps the visible part or the screenful above or below it,
// and as far when it is hidden or more than two screenfuls away; in between it stays as it was,
// so that a small scroll back and forth changes nothing. The checks run once per turn of the
// event loop after a scroll, a resize of the area or its content, or a change a widget reports.
// A widget that holds many pictures itself (a long text with pictures inside) is told at every
// check where near and far lie in its own coordinates, and applies the same rule per picture.
class NearViewportWatcher final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(bool near)>;

    // Where a check reaches, in a watched widget's own coordinates: a part overlapping
    // nearTop..nearBottom is near, one ending above farTop or starting below farBottom is far.
    // Nothing is near while the widget is hidden or its area is not shown.
    struct Reach {
        bool shown = false;
        int nearTop = 0;
        int nearBottom = 0;
        int farTop = 0;
        int farBottom = 0;

        // Whether the part from top to bottom counts as near now, given what it was: in between
        // near and far it stays as it was (far when it was unknown).
        bool isNear(int top, int bottom, std::optional<bool> was) const;
    };
    using PartsHandler = std::function<void(const Reach& reach)>;

    // Screenfuls above and below the visible part that count as near, and beyond which a widget
    // is far.
    static constexpr double nearScreenfuls = 1.0;
    static constexpr double farScreenfuls = 2.0;

    // Watches the widget in the scroll area around it: `onChange` runs on each change between
    // near and far, the first time after the next check. False, and nothing is watched, when
    // the widget is in no scroll area. Watching again replaces the handler.
    static bool watch(QWidget* widget, Handler onChange);
    // For a widget that loads parts of itself (the pictures inside a long text): `onCheck` runs
    // at every check with the reach in the widget's coordinates, and the widget decides per
    // part. False, and nothing is watched, when the widget is in no scroll area.
    static bool watchParts(QWidget* widget, PartsHandler onCheck);
    // Asks for a check of the area around the widget soon (the widget moved or changed size).
    static void recheck(QWidget* widget);

private:
    explicit NearViewportWatcher(QAbstractScrollArea* area);

    static NearViewportWatcher* of(QWidget* widget, bool create);
    struct Watched;
    static Watched* add(QWidget* widget);
    void schedule();
    void check();
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct Watched {
        QPointer<QWidget> widget;
        Handler onChange;
        PartsHandler onCheck;
        // Unknown until the first check.
        std::optional<bool> near;
    };

    QAbstractScrollArea* m_area;
    QHash<QWidget*, Watched> m_watched;
    QPointer<QWidget> m_content;
    bool m_scheduled = false;
};
