#pragma once

#include <QHash>
#include <QObject>
#include <QWidgetList>

class QApplication;
class QWidget;

// Brings the widgets up to a new application theme where the application's palette and font
// do not reach by themselves: palettes the style sheet fixed, sheets of their own, and new text
// sizes. Only what is on screen is restyled at once; every hidden part of a window (a page
// below the top of a page stack, a closed panel, a window not shown) keeps what it missed and
// catches up, with the theme current then, when it is shown again, before its first paint.
class ThemeRestyler final : public QObject {
    Q_OBJECT

public:
    // What a theme switch changed.
    struct Change {
        // The palette's colours.
        bool colours = false;
        // The application style sheet: widgets it selects take theirs anew.
        bool sheet = false;
        // The sizes of the text roles.
        bool textSizes = false;

        bool any() const { return colours || sheet || textSizes; }
    };

    // The application's, made on first use.
    static ThemeRestyler& of(QApplication& app);

    // Restyles every visible widget; hidden ones wait until shown.
    void restyle(Change change);
    // The widget, hidden now, takes the change when it is next shown.
    void deferUntilShown(QWidget* widget, Change change);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ThemeRestyler(QObject* parent);
    // The visible widgets of root's tree, parents first; each hidden subtree defers the change.
    void collect(QWidget* root, Change change, QWidgetList& visible);
    void run(const QWidgetList& widgets, Change change);
    void catchUp(QWidget* widget);
    void forget(QObject* widget);

    // What each waiting widget has missed, as bits of a Change; its subtree waits with it.
    QHash<const QObject*, int> m_pending;
};
