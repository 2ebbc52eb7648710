#pragma once

#include "navigation/models/reply_composer_submit_result.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/composer/reply/reply_sheet_drag_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppContext;
class ComposeStatusBox;
class ComposerCloseGuard;
class ComposerAccessoryPanel;
class ComposerContextPreviewCard;
class ImageLoader;
class PublishFloatingButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QuillComposerEditor;
class QuillComposerToolbar;
class ReplyComposeViewModel;
class ReplyComposerDragHandle;

// Writes a reply to a thread or to one of its replies, in the bottom sheet that holds it: the
// drag handle zone, the header with the full-size toggle and the close button, the scrolling
// column (the context card when there is a label or a preview, the editor, the toolbar and the
// attachment panel "附件与状态"), the composer's status text, always in view, and the footer
// (readiness text, "取消", "发送" with its ring while sending).
//
// The sheet's size t runs from 0 (0.9 of the covered height, 12 from every edge, corners of 28)
// to 1 (the whole area, square corners); dragging the handle resizes it, pulls it down and
// closes it (see replySheetDrag), and the toggle animates between both sizes. The sheet frames
// the SheetHost it is shown in; "closing" asks that host to close (on the route, the router
// pops). Only a published reply closes it with a ReplyComposerSubmitResult. Closing (the close
// button, "取消", Esc, a drag down) with something written asks first (ComposerCloseGuard); a
// sheet pulled down and kept springs back.
//
// A send keeps the view model (and its composer and services) until it ends; once the sheet is
// gone its end shows in a snack bar of the page it was opened over. Snack bars go to the sheet's
// own host.
//
// Object names: the sheet "reply-composer-sheet", its surface "reply-composer-sheet-surface",
// the title "reply-composer-title", the toggle "reply-composer-fullscreen-toggle", the close
// button "reply-composer-close-button", the column "reply-composer-content-scroll", the status
// "reply-composer-status", the readiness text "reply-composer-readiness", the buttons
// "reply-composer-cancel-button" and "reply-composer-send-button".
class ReplyComposerSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = replySheetDrag::kSettleDurationMs;

    ReplyComposerSheet(AppContext& context, QString title, QString submitLabel, QString tid,
                       QString quotePid, QString placeholder, QString contextLabel,
                       std::optional<QString> contextPreview, bool allowVideo,
                       QWidget* parent = nullptr);
    ~ReplyComposerSheet() override;

    const QString& title() const { return m_title; }
    const QString& submitLabel() const { return m_submitLabel; }
    const QString& tid() const { return m_tid; }
    // Empty for a reply to the thread itself.
    const QString& quotePid() const { return m_quotePid; }
    const QString& placeholder() const { return m_placeholder; }
    // As shown: made safe for one line and cut (text::singleLine).
    const QString& contextLabel() const { return m_contextLabel; }
    const std::optional<QString>& contextPreview() const { return m_contextPreview; }
    bool allowVideo() const { return m_allowVideo; }

    ReplyComposeViewModel& viewModel() const { return *m_viewModel; }
    // The size, 0 (default) to 1 (full), and how far the sheet is pulled down.
    double fullscreenValue() const { return m_drag.t; }
    double dismissOffset() const { return m_drag.offset; }
    bool isFullscreen() const { return replySheetDrag::isFullscreen(m_drag.t); }
    ReplyComposerDragHandle* dragHandle() const { return m_handle; }
    QuillComposerEditor* editor() const { return m_editor; }
    QuillComposerToolbar* toolbar() const { return m_toolbar; }
    ComposerContextPreviewCard* contextCard() const { return m_contextCard; }
    SnackBarHost* snackBars() const { return m_snackBars; }

    // Where the sheet's card sits at size t pulled down by offset, in an area this high.
    static SheetHost::Frame frameFor(double t, double offset, int areaHeight);

    // Where a send that outlives the sheet tells how it ended (the snack bars of the page the
    // sheet was opened over); none says nothing.
    void setOuterSnackBars(SnackBarHost* snackBars) { m_outerSnackBars = snackBars; }

    // Animates to the other size.
    void toggleFullscreen();
    // Asks the sheet's host to close it, without a result; asks the user first when writing
    // would be lost.
    void requestClose();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QWidget* surface);
    void buildColumn(AppContext& context, QWidget* surface);
    void buildFooter(QWidget* surface);
    void onViewModelChanged();
    void setDragState(replySheetDrag::State state);
    // The toggle's icon and tip for the size the sheet has.
    void showFullscreenToggle();
    void applyFrame();
    void animateFullscreen(double target);
    void animateOffset(double target);
    void handleDragStart();
    void handleDragUpdate(double dy);
    void handleDragEnd(double velocity);
    QCoro::Task<> submit();
    QCoro::Task<> openVotePanel();

    QString m_title;
    QString m_submitLabel;
    QString m_tid;
    QString m_quotePid;
    QString m_placeholder;
    QString m_contextLabel;
    std::optional<QString> m_contextPreview;
    bool m_allowVideo;
    std::shared_ptr<ReplyComposeViewModel> m_viewModel;
    replySheetDrag::State m_drag;
    QPointer<SheetHost> m_host;
    // The host as the object whose resizes are watched.
    QPointer<QObject> m_hostObject;
    QVariantAnimation* m_fullscreenAnimation = nullptr;
    QVariantAnimation* m_offsetAnimation = nullptr;
    SnackBarHost* m_snackBars = nullptr;
    QPointer<SnackBarHost> m_outerSnackBars;
    ReplyComposerDragHandle* m_handle = nullptr;
    QPushButton* m_fullscreenToggle = nullptr;
    QScrollArea* m_scroll = nullptr;
    ComposerContextPreviewCard* m_contextCard = nullptr;
    QuillComposerEditor* m_editor = nullptr;
    QuillComposerToolbar* m_toolbar = nullptr;
    ComposerAccessoryPanel* m_panel = nullptr;
    ComposeStatusBox* m_status = nullptr;
    QLabel* m_readiness = nullptr;
    QPushButton* m_cancel = nullptr;
    PublishFloatingButton* m_send = nullptr;
    ComposerCloseGuard* m_closeGuard = nullptr;
    // What the editor's cards read; they live as long as the program.
    ImageLoader* m_imageLoader = nullptr;
};

namespace replyComposerSheet {

// The composer of a reply to the thread tid, answering quotePid when it is not empty.
ReplyComposerSheet* create(AppContext& context, QString tid, QString quotePid, QString contextLabel,
                           std::optional<QString> contextPreview, bool allowVideo);
// Frames a sheet that holds the composer at its default size; the composer draws its own
// handle and header, and takes over the frame once shown. This is also the sheet's transition:
// the card slides up from below its own height inside a fade over the first 70 %.
void frameSheet(SheetHost& host);

// Shows the reply composer as a modal sheet over the context's window (black barrier at 54 %
// that a click does not close, sliding up with a fade) for the thread tid, answering quotePid
// when given, with videos allowed. Completes with a result once a reply was sent, with none
// when the sheet closes without one.
QCoro::Task<std::optional<ReplyComposerSubmitResult>>
showReplyComposerSheet(AppContext& appContext, QWidget* context, QString contextLabel,
                       std::optional<QString> contextPreview, std::optional<QString> quotePid,
                       QString tid);

} // namespace replyComposerSheet
