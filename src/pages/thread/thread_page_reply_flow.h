#pragma once

#include "models/thread/single_reply_floor.h"
#include "navigation/models/reply_composer_submit_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QWidget;
class ThreadDetailViewModel;
class ThreadPageScrollAids;

// The texts the reply composer shows about what is being answered.
namespace threadPageReply {

inline const QString emptyPreview = QStringLiteral("该回复未包含可预览的文字内容。");
inline const QString unsupportedPreview =
    QStringLiteral("该回复包含图片或其他暂不支持预览的内容。");
// Longer HTML is cut here before it is read: a preview never needs more.
inline constexpr qsizetype previewMaxSource = qsizetype(1) << 18;

// Plain text of a reply's HTML for the composer's context; a fixed note when there is none.
// Line breaks of <br>, </p>, </div> and </li> stay, at most one empty line in a row.
QString replyContextPreviewFromHtml(const QString& html);
// "回复给 12 楼 · abc" for a floor of the page (n the number shown on that floor).
QString floorReplyContextLabel(int floorNumber, const QString& authorName);
// A lighted reply: its server floor number when it has one, else "回复给亮回复 · name".
QString lightedReplyContextLabel(const SingleReplyFloor& reply);
// A reply of the reply chain sheet: its server floor number when it has one, else
// "回复给 name".
QString chainReplyContextLabel(const SingleReplyFloor& reply);

} // namespace threadPageReply

// Replying from the thread page: opens the reply composer for the thread or for one reply and,
// after a sent reply, jumps to the last page (asking first unless the setting says not to).
// Every step after a wait goes on only while this object (and so the page) still lives.
class ThreadPageReplyFlow final : public QObject {
    Q_OBJECT

public:
    // Shows the composer over the context widget; a result means one reply was sent.
    using ComposerOpener = std::function<QCoro::Task<std::optional<ReplyComposerSubmitResult>>(
        AppContext& appContext, QWidget* context, QString contextLabel,
        std::optional<QString> contextPreview, std::optional<QString> quotePid, QString tid)>;

    ThreadPageReplyFlow(AppContext& context, ThreadDetailViewModel& viewModel,
                        ThreadPageScrollAids& scrollAids, QWidget* page);
    ~ThreadPageReplyFlow() override;

    // The reply composer sheet by default.
    void setComposerOpener(ComposerOpener opener);

    // Opens the composer; quotePid names the reply answered, none for the thread.
    void openReplyComposer(QString contextLabel, std::optional<QString> contextPreview,
                           std::optional<QString> quotePid);
    // The same, ending once the sent reply has been handled (or the composer closed unsent).
    QCoro::Task<> runReplyComposer(QString contextLabel, std::optional<QString> contextPreview,
                                   std::optional<QString> quotePid);

    // After a sent reply: jumps at once when the setting says so, else asks first.
    QCoro::Task<> handleReplySubmitSuccess();
    // Reloads the last page of the whole thread (the filter goes), and the page after it when
    // the new reply opened one.
    QCoro::Task<> jumpToLastPageAndRefresh();

private:
    AppContext& m_context;
    ThreadDetailViewModel& m_viewModel;
    ThreadPageScrollAids& m_scrollAids;
    QPointer<QWidget> m_page;
    ComposerOpener m_opener;
};
