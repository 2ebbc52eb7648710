#include "pages/composer/reply_composer_sheet.h"

ReplyComposerSheet::ReplyComposerSheet(AppContext&, QString title, QString submitLabel, QString tid,
                                       QString quotePid, QString placeholder, QString contextLabel,
                                       std::optional<QString> contextPreview, bool allowVideo,
                                       QWidget* parent)
    : ComingSoonPage(QStringLiteral("reply-composer-sheet"), QStringLiteral("发送回复"), parent)
    , m_title(std::move(title))
    , m_submitLabel(std::move(submitLabel))
    , m_tid(std::move(tid))
    , m_quotePid(std::move(quotePid))
    , m_placeholder(std::move(placeholder))
    , m_contextLabel(std::move(contextLabel))
    , m_contextPreview(std::move(contextPreview))
    , m_allowVideo(allowVideo)
{
    setDetails(m_contextLabel);
}
