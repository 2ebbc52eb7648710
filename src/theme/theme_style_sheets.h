#pragma once

#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QString>
#include <QWidgetList>

#include <vector>

class QApplication;

// Keeps the colours of the application style sheet current without restyling every widget.
//
// The first sheet goes to the application. Setting another one there would restyle every widget
// of the program (thousands with a thread page open) for a change of colours; instead, each
// widget that a rule with new values selects (buttons, fields, scroll bars, sliders, menus,
// tabs, dialogs, tool tips) takes all the rules that select it as a sheet of its own, which
// goes before the application's, and widgets polished later take theirs as they are polished.
// A selected widget that has a sheet of its own already keeps it; its parent takes the whole
// sheet instead, so that what its own sheet leaves open follows the theme too. The palettes
// that the sheet fixed on the widgets as they were polished follow the application's again.
// ThemeRestyler decides which widgets are restyled when: those on screen at once, the others
// as they are shown.
class ThemeStyleSheets final : public QObject {
    Q_OBJECT

public:
    // The application's, made on first use.
    static ThemeStyleSheets& of(QApplication& app);
    // For the style, as it polishes a widget; nothing before the application has one.
    static void notePolished(QWidget* widget);
    // Keeps a widget that paints all of itself from the theme out of the sheets of its own: the
    // rules that select it show nothing on it and would cost a parse and a polish of it at each
    // theme change. It keeps what the application's sheet gave it as it was polished.
    static void leaveOut(QWidget* widget);

    // Makes sheet the current one. True when the widgets it selects are to take sheets of their
    // own (restyle); the first sheet goes to the application and reaches every widget itself.
    bool update(const QString& sheet);
    // Gives the widgets the current sheet, as far as it selects them. coloursChanged false: the
    // sheet's colours are those of the one before (only its font sizes differ), so the palettes
    // the sheet fixed on the widgets stay right.
    void restyle(const QWidgetList& widgets, bool coloursChanged);

private:
    struct Rule {
        // The widget class each selector starts with.
        QByteArrayList types;
        QString text;
        // Its values differ from the application sheet's.
        bool themed = false;
    };
    struct Selection {
        // All the rules that select the class, or empty when no themed rule does.
        QString sheet;
    };

    explicit ThemeStyleSheets(QObject* parent);
    static std::vector<Rule> split(const QString& sheet);
    const Selection& selectionFor(const QWidget* widget);
    void restyleOne(QWidget* widget);
    void setSheet(QWidget* widget, const QString& sheet);

    QString m_sheet;
    std::vector<Rule> m_rules;
    // Widgets take sheets of their own: the application's sheet is not the current one.
    bool m_own = false;
    // By widget class.
    QHash<const QMetaObject*, Selection> m_selections;
};
