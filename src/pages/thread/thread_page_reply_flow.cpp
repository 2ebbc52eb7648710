/*
 * Turns a reply's HTML into a plain-text preview and drives a reply from the composer to the
 * reloaded last page. The preview and label functions are pure text work and stand apart from the
 * flow. In the flow, runReplyComposer waits for the composer, handleReplySubmitSuccess decides by
 * setting or dialog whether to jump, and jumpToLastPageAndRefresh loads the page. These coroutines
 * may outlive the object, so after a wait they test a QPointer to it before touching a member.
 */
#include "pages/thread/thread_page_reply_flow.h"

#include "pages/composer/reply_composer_sheet.h"
#include "pages/thread/thread_page_scroll_aids.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/html/html_parser.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/thread/reply_success_dialog.h"

#include <QDebug>
#include <QWidget>

namespace threadPageReply {

namespace {

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool matchesAt(QStringView html, qsizetype at, QStringView word)
{
    return html.size() - at >= word.size() &&
           html.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype skipSpaces(QStringView html, qsizetype at)
{
    while (at < html.size() && isHtmlSpace(html.at(at))) {
        ++at;
    }
    return at;
}

// The end of a line-breaking tag at `at` ("<br>", "<br/>", "<br />", "</p>", "</div>",
// "</li>", in any case and spacing), or -1.
qsizetype lineBreakTagEnd(QStringView html, qsizetype at)
{
    const qsizetype size = html.size();
    if (matchesAt(html, at, u"<br")) {
        qsizetype i = skipSpaces(html, at + 3);
        if (i < size && html.at(i) == u'/') {
            i = skipSpaces(html, i + 1);
        }
        return i < size && html.at(i) == u'>' ? i + 1 : -1;
    }
    if (!matchesAt(html, at, u"</")) {
        return -1;
    }
    for (const QStringView name : {u"p", u"div", u"li"}) {
        if (matchesAt(html, at + 2, name)) {
            // The name alone is not enough: the closing tag of pre also matches p, but an r
            // follows instead of the bracket, so the loop goes on to the next name.
            const qsizetype i = skipSpaces(html, at + 2 + name.size());
            if (i < size && html.at(i) == u'>') {
                return i + 1;
            }
        }
    }
    return -1;
}

// One pass: every line-breaking tag becomes a line break.
QString replaceLineBreakTags(QStringView html)
{
    QString out;
    out.reserve(html.size());
    // Start of the text not yet written to out; a tag that breaks no line stays in that stretch
    // and is copied with it later.
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at)) {
        const qsizetype end = lineBreakTagEnd(html, at);
        if (end < 0) {
            // Steps past this bracket, or indexOf would find the same one again and the loop would
            // not end.
            ++at;
            continue;
        }
        out += html.mid(copied, at - copied);
        out += u'\n';
        copied = at = end;
    }
    out += html.mid(copied);
    return out;
}

// No-break spaces become spaces, spaces and tabs before a line break go, and more than two
// line breaks in a row become two; one pass.
QString tidyLines(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Blanks at the end of out, written already because only a later character tells whether they
    // stay or a line break removes them.
    qsizetype pendingBlanks = 0;
    int breaks = 0;
    for (QChar c : text) {
        if (c == QChar(0x00A0)) {
            c = u' ';
        }
        if (c == u' ' || c == u'\t') {
            out += c;
            ++pendingBlanks;
            // Leaves breaks as it is, so lines holding only blanks still count as empty: "a",
            // break, blank, break, break, "b" comes out with two breaks.
            continue;
        }
        if (c == u'\n') {
            out.chop(pendingBlanks);
            pendingBlanks = 0;
            if (++breaks > 2) {
                continue;
            }
        } else {
            breaks = 0;
        }
        pendingBlanks = 0;
        out += c;
    }
    return out;
}

QString floorOrFallbackLabel(const SingleReplyFloor& reply, const QString& fallbackPrefix)
{
    const QString& name = reply.meta.author.puname;
    if (reply.serverFloorNumber && *reply.serverFloorNumber >= 1) {
        return floorReplyContextLabel(*reply.serverFloorNumber, name);
    }
    return fallbackPrefix + name;
}

} // namespace

QString replyContextPreviewFromHtml(const QString& html)
{
    const QString source = text::trimmed(html);
    if (source.isEmpty()) {
        return emptyPreview;
    }
    // The view borrows from source, which has to stay alive and unchanged until
    // replaceLineBreakTags has copied the text.
    QStringView bounded(source);
    if (bounded.size() > previewMaxSource) {
        bounded = bounded.left(previewMaxSource);
        // The cut may fall between the two halves of a surrogate pair; the lone first half is
        // dropped.
        if (bounded.back().isHighSurrogate()) {
            bounded.chop(1);
        }
    }
    // Tags turn into line breaks before the parse because textContent keeps only text and would
    // run the lines together.
    const std::unique_ptr<HtmlNode> fragment = parseHtmlFragment(replaceLineBreakTags(bounded));
    const QString preview = text::trimmed(tidyLines(fragment->textContent()));
    // The source was not empty, so no text here means content such as an image alone.
    return preview.isEmpty() ? unsupportedPreview : preview;
}

QString floorReplyContextLabel(int floorNumber, const QString& authorName)
{
    return QStringLiteral("回复给 ") + QString::number(floorNumber) + QStringLiteral(" 楼 · ") +
           authorName;
}

QString lightedReplyContextLabel(const SingleReplyFloor& reply)
{
    return floorOrFallbackLabel(reply, QStringLiteral("回复给亮回复 · "));
}

QString chainReplyContextLabel(const SingleReplyFloor& reply)
{
    return floorOrFallbackLabel(reply, QStringLiteral("回复给 "));
}

} // namespace threadPageReply

ThreadPageReplyFlow::ThreadPageReplyFlow(AppContext& context, ThreadDetailViewModel& viewModel,
                                         ThreadPageScrollAids& scrollAids, QWidget* page)
    : QObject(page)
    , m_context(context)
    , m_viewModel(viewModel)
    , m_scrollAids(scrollAids)
    , m_page(page)
    , m_opener(replyComposerSheet::showReplyComposerSheet)
{}

ThreadPageReplyFlow::~ThreadPageReplyFlow() = default;

void ThreadPageReplyFlow::setComposerOpener(ComposerOpener opener)
{
    // An empty function restores the sheet, since calling an empty std::function throws.
    m_opener =
        opener ? std::move(opener) : ComposerOpener(replyComposerSheet::showReplyComposerSheet);
}

void ThreadPageReplyFlow::openReplyComposer(QString contextLabel,
                                            std::optional<QString> contextPreview,
                                            std::optional<QString> quotePid)
{
    detach(
        runReplyComposer(std::move(contextLabel), std::move(contextPreview), std::move(quotePid)),
        this, QStringLiteral("reply to a thread"));
}

QCoro::Task<> ThreadPageReplyFlow::runReplyComposer(QString contextLabel,
                                                    std::optional<QString> contextPreview,
                                                    std::optional<QString> quotePid)
{
    // Lives in the coroutine frame, so it can still be asked after this object is gone.
    const QPointer<ThreadPageReplyFlow> self(this);
    if (!m_page) {
        co_return;
    }
    auto composing = m_opener(m_context, m_page, std::move(contextLabel), std::move(contextPreview),
                              std::move(quotePid), m_viewModel.tid());
    const std::optional<ReplyComposerSubmitResult> result = co_await std::move(composing);
    if (!self || !result) {
        co_return;
    }
    auto handling = handleReplySubmitSuccess();
    co_await std::move(handling);
}

QCoro::Task<> ThreadPageReplyFlow::handleReplySubmitSuccess()
{
    const QPointer<ThreadPageReplyFlow> self(this);
    AppSettingsViewModel* settings = m_context.tryRead<AppSettingsViewModel>();
    // Without a settings view model the reader is asked each time and the answer is not stored.
    if (settings && settings->settings().autoJumpToLastPageAfterReplySuccess()) {
        auto jumping = jumpToLastPageAndRefresh();
        co_await std::move(jumping);
        co_return;
    }
    const QPointer<ReplySuccessDialog> dialog = ReplySuccessDialog::openOver(m_page);
    auto waiting = DialogFinishWaiter::wait(dialog);
    co_await std::move(waiting);
    std::optional<ReplySuccessDialogResult> answer;
    // The answer is copied out before the dialog is released, and this comes before the test of
    // self so that the dialog is released even when the flow is gone.
    if (dialog) {
        answer = dialog->answer();
        dialog->deleteLater();
    }
    if (!self || !answer) {
        co_return;
    }
    // Only a jump can be remembered, as the setting stands for jumping unasked; a ticked box with
    // a refused jump stores nothing.
    if (answer->dontAskAgain && answer->jump && settings) {
        try {
            auto updating = settings->updateAutoJumpToLastPageAfterReplySuccess(true);
            co_await std::move(updating);
        } catch (const std::exception& error) {
            // The setting holds for this run even when it could not be stored.
            qWarning().noquote() << "Failed to save the auto jump setting:"
                                 << describeException(error);
        }
        // Reached after a stored and a failed save alike; either way the object may have gone
        // during the wait.
        if (!self) {
            co_return;
        }
    }
    if (answer->jump) {
        auto jumping = jumpToLastPageAndRefresh();
        co_await std::move(jumping);
    }
}

QCoro::Task<> ThreadPageReplyFlow::jumpToLastPageAndRefresh()
{
    const QPointer<ThreadPageReplyFlow> self(this);
    m_scrollAids.clearPendingTarget();
    // The filter goes first because totalPages is read afterwards and must count the whole thread,
    // not one author's replies.
    if (m_viewModel.authorIdentity()) {
        auto clearing = m_viewModel.clearAuthorFilter();
        co_await std::move(clearing);
        if (!self) {
            co_return;
        }
    }
    const int last = m_viewModel.totalPages();
    // Cached pages predate the reply just sent.
    m_viewModel.invalidateCache();
    m_scrollAids.scrollToTopIfNeeded();
    auto loading =
        last == m_viewModel.page() ? m_viewModel.refresh() : m_viewModel.jumpToPage(last);
    co_await std::move(loading);
    if (!self) {
        co_return;
    }
    // Only a page that did load can tell of a further page.
    const int total = m_viewModel.totalPages();
    // With 5 pages, a reply that opens page 6 leaves total 6 against page 5 after the first load,
    // so page 6 is loaded next.
    if (m_viewModel.state() == ThreadDetailState::loaded && total != m_viewModel.page()) {
        auto following = m_viewModel.jumpToPage(total);
        co_await std::move(following);
    }
}
