#pragma once

#include "widgets/common/floating_snack_bar.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QTimer;
class QWidget;

// Shows floating snack bars at the bottom centre of one widget (a window or a sheet), above any
// bar at the bottom that asked to be kept clear (keepClear()). A new message replaces the one
// shown; each goes away after the standard display time.
class SnackBarHost final : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultMaxWidth = 480;
    static constexpr int kDisplayTimeMs = 4000;

    explicit SnackBarHost(QWidget* host);

    QWidget* hostWidget() const;
    void showSnackBar(const QString& message, int maxWidth = kDefaultMaxWidth);
    // With an action and/or a progress line, shown for displayTimeMs (the standard time when
    // not above 0). The action runs its callback, then hides the bar unless the callback
    // already put another one up.
    void showSnackBar(const QString& message, const FloatingSnackBarOptions& options,
                      int displayTimeMs, int maxWidth = kDefaultMaxWidth);
    void hideCurrentSnackBar();
    FloatingSnackBar* currentSnackBar() const { return m_current; }
    void setDisplayTime(int milliseconds);

    // Snack bars stand above the widget while it shows under them (a page's bottom action bar,
    // whose actions they would hide).
    static void keepClear(QWidget* widget);
    // The gap between a snack bar and a bar it keeps clear of.
    static constexpr int kClearanceGap = 8;

    // The nearest host above the context: a host set on the context or one of its ancestors.
    static SnackBarHost* of(const QWidget* context);

    // The bar's own width: the smaller of maxWidth and the screen width less 32; nothing
    // (the theme's width applies) when that is not above 0; maxWidth without a screen width.
    static std::optional<int> barWidth(std::optional<double> screenWidth, int maxWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<FloatingSnackBar> m_current;
    int m_currentWidth = 0;
    int m_displayTimeMs = kDisplayTimeMs;
    QTimer* m_timer = nullptr;
};

void showFloatingSnackBar(const QWidget* context, const QString& message,
                          int maxWidth = SnackBarHost::kDefaultMaxWidth);
void showFloatingSnackBarWithMessenger(SnackBarHost* messenger, const QString& message,
                                       int maxWidth = SnackBarHost::kDefaultMaxWidth);
