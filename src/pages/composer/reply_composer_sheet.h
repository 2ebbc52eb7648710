#pragma once

#include "navigation/models/reply_composer_submit_result.h"
#include "widgets/common/coming_soon_page.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppContext;
class SheetHost;

// Writes a reply to a thread or to one of its replies. Not available yet; says so, with what
// the reply would answer.
class ReplyComposerSheet final : public ComingSoonPage {
    Q_OBJECT

public:
    // At most this much of the context preview is shown.
    static constexpr qsizetype kPreviewShownLength = 140;

    ReplyComposerSheet(AppContext& context, QString title, QString submitLabel, QString tid,
                       QString quotePid, QString placeholder, QString contextLabel,
                       std::optional<QString> contextPreview, bool allowVideo,
                       QWidget* parent = nullptr);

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

private:
    QString m_title;
    QString m_submitLabel;
    QString m_tid;
    QString m_quotePid;
    QString m_placeholder;
    QString m_contextLabel;
    std::optional<QString> m_contextPreview;
    bool m_allowVideo;
};

namespace replyComposerSheet {

// The composer of a reply to the thread tid, answering quotePid when it is not empty.
ReplyComposerSheet* create(AppContext& context, QString tid, QString quotePid, QString contextLabel,
                           std::optional<QString> contextPreview, bool allowVideo);
// Frames the composer in a sheet, however it is shown: a card at most 720 wide on the bottom
// edge of the covered area, its bottom corners square, the composer drawing its own header.
void frameSheet(SheetHost& host);

// Shows the reply composer as a modal sheet over the context's window (black barrier at 54 %,
// sliding up with a fade) for the thread tid, answering quotePid when given. Completes with a
// result once a reply was sent, with none when the sheet closes without one.
QCoro::Task<std::optional<ReplyComposerSubmitResult>>
showReplyComposerSheet(AppContext& appContext, QWidget* context, QString contextLabel,
                       std::optional<QString> contextPreview, std::optional<QString> quotePid,
                       QString tid);

} // namespace replyComposerSheet
