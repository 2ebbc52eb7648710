#pragma once

#include "models/thread/single_reply_floor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppContext;
class QWidget;
class ThreadDetailViewModel;
class ThreadPageScrollAids;

// The texts the reply composer shows about what is being answered.
namespace threadPageReply {

// Plain text of a reply's HTML for the composer's context; a fixed note when there is none.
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
class ThreadPageReplyFlow final : public QObject {
    Q_OBJECT

public:
    ThreadPageReplyFlow(AppContext& context, ThreadDetailViewModel& viewModel,
                        ThreadPageScrollAids& scrollAids, QWidget* page);
    ~ThreadPageReplyFlow() override;

    // Opens the composer; quotePid names the reply answered, none for the thread.
    void openReplyComposer(QString contextLabel, std::optional<QString> contextPreview,
                           std::optional<QString> quotePid);

private:
    AppContext& m_context;
    ThreadDetailViewModel& m_viewModel;
    ThreadPageScrollAids& m_scrollAids;
    QPointer<QWidget> m_page;
};
