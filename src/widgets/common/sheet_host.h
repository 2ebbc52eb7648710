#pragma once

#include "theme/app_icons.h"
#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class QVariantAnimation;
class SheetListTile;

// One tile of an action sheet; its key is the tile's object name and the sheet's result.
struct SheetAction {
    QString key;
    appIcons::Glyph icon = 0;
    QString title;
    QString subtitle;
    bool destructive = false;
    bool enabled = true;
    // The option in force: the icon in the primary colour and a check mark at the end.
    bool selected = false;
};

// The modal bottom sheet of the program, drawn inside the window of its context like every
// AppDialog (or over the context alone, see AppDialog::Cover): a barrier of black at 54 % over
// the window and a card at the bottom centre, at most 420 wide and 16 from the window's sides
// and bottom (setFrame() changes these), holding a drag handle, an optional bold title and
// then, in order, list tiles and any content views.
//
// A tile closes the sheet with its key; a click on the barrier, Esc and the mouse's back button
// close it with none. The caller awaits the result (openAndWait()), with no event loop of its
// own. The keyboard focus moves to the first tile (or the first focusable content view) and
// goes back where it was when the sheet closes. Opening slides the card up inside a fade;
// closing runs the other way; tests switch both off. A sheet hidden while open (its area was
// covered) shows again as it was, without opening anew. Snack bars shown from inside the sheet
// appear over it.
//
// Object names: the sheet <name>-host, its card <name>, the handle <name>-handle, the title
// <name>-title; tiles are named by their keys.
class SheetHost : public AppDialog {
    Q_OBJECT

public:
    static constexpr int kOpenDurationMs = 220;
    static constexpr int kCloseDurationMs = 180;

    // Where the card sits in the window.
    struct Frame {
        int maxWidth = 420;
        // Around the card at the window's left, right and bottom.
        int margin = 16;
        // Room kept free above the card when its content is taller than the window.
        int topGap = 12;
        // Between the card and the window's bottom, when it differs from the margin (a strip
        // of barrier under the card that closes the sheet like the rest of it).
        std::optional<int> bottomMargin;

        int bottom() const { return bottomMargin.value_or(margin); }
        // Above 0: the card takes this share of the window's height, at least minHeight,
        // whatever its content asks; the content must fit or scroll (a resizable panel
        // changes it and calls setFrame).
        double heightFactor = 0;
        int minHeight = 0;
        // Square bottom corners, for a card that sits on the window's bottom edge.
        bool squareBottom = false;
        // The corners' radius; the sheet's own when none.
        std::optional<double> radius;
    };

    SheetHost(QWidget* context, const QString& name, Cover cover = Cover::window);

    void setFrame(const Frame& frame);
    const Frame& frame() const { return m_frame; }
    // No title when empty.
    void setTitle(const QString& title);
    // A card whose content draws its own handle and header: no handle and no padding.
    void setBareCard(bool bare);
    // Asked first by Esc and the mouse's back button; when it answers true (it went back
    // inside the sheet) the sheet stays open. A click on the barrier closes, unless set below.
    void setBackHandler(std::function<bool()> handler);
    // What a click on the barrier does: close the sheet (the default), go back as Esc does
    // (through the back handler), or nothing.
    enum class BarrierClick { close, back, nothing };
    void setBarrierClick(BarrierClick click) { m_barrierClick = click; }

    // A tile that closes the sheet with its key when clicked (see SheetListTile::setClosesSheet).
    SheetListTile* addAction(const SheetAction& action);
    // A view below the title and the tiles added before it; the sheet takes it over. A view
    // taller than the window must scroll by itself.
    void addContent(QWidget* content, int stretch = 0);

    // Closes the sheet with the value; ignored once the sheet is closing.
    void closeWith(const QVariant& value);
    // The value the sheet closed with; none while open and after a dismissal.
    std::optional<QVariant> chosenValue() const { return m_value; }
    // Closing has begun (chosen or dismissed); the sheet takes no further value.
    bool isClosing() const { return m_closing; }

    // Shows the sheet and waits until it has closed: the value it closed with, or none when it
    // was dismissed or destroyed. The sheet deletes itself afterwards.
    QCoro::Task<std::optional<QVariant>> openAndWait();

    // Opens a sheet with the title and one tile per action: the key of the tile chosen, or none.
    // Nothing opens without actions.
    static QCoro::Task<std::optional<QString>>
    showActions(QWidget* context, QString title, QList<SheetAction> actions, QString name);

    // Opening and closing animations, for every sheet; tests switch them off.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();
    // Whether this sheet slides in and out, when animations are on at all; yes by default.
    void setAnimated(bool animated);
    // How long a whole opening and a whole closing take; kOpenDurationMs and kCloseDurationMs
    // by default.
    void setDurations(int openMs, int closeMs);

    // The card's geometry in a window of this size when fully open, for a card that asks for
    // the given height at the width it gets (or of the frame's share of the window).
    static QRect restingCardGeometry(const Frame& frame, QSize window, int wantedHeight);

    void done(int result) override;

Q_SIGNALS:
    // The whole sheet begins to fade in or out. Content that fades by itself stops doing so
    // then: a fading widget inside a fading sheet does not paint.
    void fadeStarted();

protected:
    QRect cardGeometry() const override;
    QColor barrierColor() const override;
    CardLook cardLook() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A back request: the handler's, or else closing.
    void handleBack() override;

private:
    void applyStyle();
    bool animates() const;
    void animateTo(double target, int durationMs);
    void setProgress(double progress);
    void finishClosing(int result);

    Frame m_frame;
    QString m_name;
    QWidget* m_handle = nullptr;
    QSpacerItem* m_handleGap = nullptr;
    std::function<bool()> m_backHandler;
    BarrierClick m_barrierClick = BarrierClick::close;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
    std::optional<QVariant> m_value;
    // 0 while hidden below the window, 1 when fully open.
    double m_progress = 1.0;
    // Shown, or hidden while open, and not closed since.
    bool m_open = false;
    bool m_closing = false;
    bool m_animated = true;
    int m_openMs = kOpenDurationMs;
    int m_closeMs = kCloseDurationMs;
    int m_closingResult = Rejected;
    QVariantAnimation* m_animation = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
};
