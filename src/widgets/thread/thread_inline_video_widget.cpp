#include "widgets/thread/thread_inline_video_widget.h"

#include <QLabel>
#include <QVBoxLayout>

ThreadInlineVideoWidget::ThreadInlineVideoWidget(AppContext& context,
                                                 std::optional<QString> videoUrl,
                                                 std::optional<QString> coverUrl,
                                                 QString sectionKey, QString playButtonKey,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_videoUrl(std::move(videoUrl))
    , m_coverUrl(std::move(coverUrl))
{
    setObjectName(sectionKey);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(m_videoUrl ? QStringLiteral("点击播放视频")
                                          : QStringLiteral("暂未获取到可播放的视频地址"),
                               this);
    caption->setObjectName(playButtonKey);
    layout->addWidget(caption);
}
