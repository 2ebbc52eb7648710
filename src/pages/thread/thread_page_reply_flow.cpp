#include "pages/thread/thread_page_reply_flow.h"

#include <QWidget>

namespace threadPageReply {

QString replyContextPreviewFromHtml(const QString& html)
{
    return html.trimmed();
}

QString floorReplyContextLabel(int floorNumber, const QString& authorName)
{
    return QStringLiteral("回复给 %1 楼 · %2").arg(floorNumber).arg(authorName);
}

QString lightedReplyContextLabel(const SingleReplyFloor&)
{
    return QStringLiteral("回复给亮回复");
}

QString chainReplyContextLabel(const SingleReplyFloor&)
{
    return QStringLiteral("回复给");
}

} // namespace threadPageReply

ThreadPageReplyFlow::ThreadPageReplyFlow(AppContext& context, ThreadDetailViewModel& viewModel,
                                         ThreadPageScrollAids& scrollAids, QWidget* page)
    : QObject(page)
    , m_context(context)
    , m_viewModel(viewModel)
    , m_scrollAids(scrollAids)
    , m_page(page)
{}

ThreadPageReplyFlow::~ThreadPageReplyFlow() = default;

void ThreadPageReplyFlow::openReplyComposer(QString, std::optional<QString>, std::optional<QString>)
{}
