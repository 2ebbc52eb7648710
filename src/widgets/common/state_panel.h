#pragma once

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/color/color_scheme.h"

#include <QWidget>

class CircularSpinner;
class ClampedLabel;
class QLabel;
class QPushButton;

// The centred column that a page or a list shows instead of its content: while loading, when
// there is nothing to show, and on errors. Top to bottom: an icon (or a spinner while busy), a
// title, a message, small selectable details and one action button; each text part shows only
// when it is not blank, the button only when it has a label. The column is at most 420 wide
// and sits a little above the middle of the panel.
class StatePanel : public QWidget {
    Q_OBJECT

public:
    enum class IconShape { bare, circle, roundedSquare };

    // A glyph in a scheme colour, alone or on a tonal circle or rounded square.
    struct Icon {
        appIcons::Glyph glyph = 0;
        QColor ColorScheme::*ink = &ColorScheme::onSurfaceVariant;
        IconShape shape = IconShape::bare;
        QColor ColorScheme::*background = &ColorScheme::secondaryContainer;
    };

    explicit StatePanel(QWidget* parent = nullptr);

    void setIcon(const Icon& icon);
    // A spinner in place of the icon.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    void setDetails(const QString& details);
    // An empty text removes the button. The glyph, when given, is drawn in the variant's
    // content colour.
    void setAction(const QString& text, appIcons::Glyph glyph = 0,
                   ButtonVariant variant = ButtonVariant::tonal);

    QWidget* iconWidget() const;
    CircularSpinner* spinner() const { return m_spinner; }
    ClampedLabel* titleLabel() const { return m_title; }
    ClampedLabel* messageLabel() const { return m_message; }
    QLabel* detailsLabel() const { return m_details; }
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

private:
    class StateIcon;

    void applyStyle();
    void partsChanged();

    QWidget* m_column;
    StateIcon* m_icon;
    CircularSpinner* m_spinner;
    QWidget* m_iconBox;
    ClampedLabel* m_title;
    ClampedLabel* m_message;
    QLabel* m_details;
    QWidget* m_actionBox;
    QPushButton* m_action;
    appIcons::Glyph m_actionGlyph = 0;
    ButtonVariant m_actionVariant = ButtonVariant::tonal;
    bool m_busy = false;
};
