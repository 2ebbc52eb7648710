#include "pages/composer/reply_composer_sheet.h"

#include "utils/single_line_text.h"
#include "widgets/common/sheet_host.h"

#include <QPointer>

namespace {

constexpr int kSheetMaxWidth = 720;

// The start of a long preview, cut between whole characters.
QString shownPreview(const QString& preview)
{
    if (preview.size() <= ReplyComposerSheet::kPreviewShownLength) {
        return preview;
    }
    qsizetype end = ReplyComposerSheet::kPreviewShownLength;
    if (preview.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return preview.left(end) + QStringLiteral("…");
}

} // namespace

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
    // Names and titles from the forum: on one line, so they cannot break or reorder it.
    , m_contextLabel(text::singleLine(contextLabel))
    , m_contextPreview(std::move(contextPreview))
    , m_allowVideo(allowVideo)
{
    QString details = m_contextLabel;
    if (m_contextPreview && !m_contextPreview->isEmpty()) {
        details += QStringLiteral("\n") + shownPreview(*m_contextPreview);
    }
    setDetails(details);
}

namespace replyComposerSheet {

ReplyComposerSheet* create(AppContext& context, QString tid, QString quotePid, QString contextLabel,
                           std::optional<QString> contextPreview, bool allowVideo)
{
    return new ReplyComposerSheet(context, QStringLiteral("发送回复"), QStringLiteral("发送"),
                                  std::move(tid), std::move(quotePid),
                                  QStringLiteral("写下你的回复"), std::move(contextLabel),
                                  std::move(contextPreview), allowVideo);
}

void frameSheet(SheetHost& host)
{
    SheetHost::Frame frame;
    frame.maxWidth = kSheetMaxWidth;
    frame.margin = 0;
    frame.squareBottom = true;
    host.setFrame(frame);
    host.setBareCard(true);
}

QCoro::Task<std::optional<ReplyComposerSubmitResult>>
showReplyComposerSheet(AppContext& appContext, QWidget* context, QString contextLabel,
                       std::optional<QString> contextPreview, std::optional<QString> quotePid,
                       QString tid)
{
    auto* host = new SheetHost(context, QStringLiteral("reply-composer-sheet-card"));
    frameSheet(*host);
    auto* sheet = create(appContext, std::move(tid), quotePid.value_or(QString()),
                         std::move(contextLabel), std::move(contextPreview), true);
    sheet->setBackVisible(true);
    host->addContent(sheet, 1);
    const QPointer<SheetHost> guard(host);
    QObject::connect(sheet, &ComingSoonPage::backRequested, host, [guard] {
        if (guard) {
            guard->reject();
        }
    });
    return host->openAndWait().then(
        [](std::optional<QVariant> value) -> std::optional<ReplyComposerSubmitResult> {
            if (value && value->canConvert<ReplyComposerSubmitResult>()) {
                return value->value<ReplyComposerSubmitResult>();
            }
            return std::nullopt;
        });
}

} // namespace replyComposerSheet
