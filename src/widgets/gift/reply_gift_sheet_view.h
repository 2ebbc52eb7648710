#pragma once

#include "widgets/gift/reply_gift_status.h"

#include <QString>
#include <QWidget>

#include <optional>

class HcoinBalancePill;
class ImageLoader;
class QPushButton;
class QTimer;
class ReplyGiftGrid;
class ReplyGiftSheetViewModel;
class ReplyGiftStatusArea;

// The content of the gift sheet: the status badge and the balance, two rows of the view
// model's gifts and the button to the gifts the reply received. A tile hands its gift to the
// view model; while a gift is under way every tile is disabled. Each outcome shows as a badge
// for 1600 ms; a newer one replaces it and starts the time again. The view model's initial
// message shows once as an error badge after the first frame.
class ReplyGiftSheetView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStatusDurationMs = 1600;

    ReplyGiftSheetView(ReplyGiftSheetViewModel& model, ImageLoader* images,
                       QWidget* parent = nullptr);

    // How long a badge stays, for every sheet; tests shorten it.
    static void setStatusDurationMs(int durationMs);
    static int statusDurationMs();

    ReplyGiftSheetViewModel& model() const { return m_model; }
    // Shows the message as the badge, made safe for one line (no control characters, no bidi
    // marks, cut when very long) and trimmed; an empty one shows nothing.
    void showStatus(const QString& message, GiftStatusTone tone);
    const std::optional<GiftStatus>& status() const;
    bool isBusy() const;
    const QTimer* statusTimer() const { return m_statusTimer; }
    ReplyGiftGrid* grid() const { return m_grid; }

Q_SIGNALS:
    // "查看该回复收到的所有礼物" was clicked.
    void viewReceivedRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void showInitialMessageIfNeeded();
    void applyStyle();

    ReplyGiftSheetViewModel& m_model;
    bool m_initialMessageShown = false;
    bool m_initialMessageScheduled = false;
    ReplyGiftStatusArea* m_statusArea;
    HcoinBalancePill* m_balancePill;
    ReplyGiftGrid* m_grid;
    QPushButton* m_viewReceived;
    QTimer* m_statusTimer;
};
