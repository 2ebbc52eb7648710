// The edit of a thread without a change, saved twice: the edit page's body (post HTML, the
// forum's web-editor HTML or a JSON v3 document, chosen by the input's first character: "w" for
// web-editor HTML, "j" for JSON v3, anything else for post HTML) is restored, passed through the
// pre-send processors and exported; the edit page that save wrote is restored and saved again.
// The second save must write the same post HTML, web-editor HTML and JSON v3 document as the
// first, and must not fail where the first did not.
#include "fuzz_support.h"

#include "support/thread_edit_round_trip.h"

#include <stdexcept>

namespace {

constexpr const char* kTarget = "fuzz_edit_round_trip";
namespace round_trip = thread_edit_round_trip;

ThreadEditPostData pageOfInput(const QString& input)
{
    ThreadEditPostData page;
    page.tid = QStringLiteral("1");
    const QChar kind = input.isEmpty() ? QChar() : input.front();
    const QString body = input.mid(1);
    if (kind == u'w') {
        page.content = body;
    } else if (kind == u'j') {
        page.jsonV3 = json::tryParse(body.toUtf8());
        if (!page.jsonV3.is_object()) {
            page.jsonV3 = Json::object();
        }
    } else {
        page.htmlV3 = kind == u'p' ? body : input;
    }
    return page;
}

QString difference(const char* body, const QString& first, const QString& second)
{
    return QStringLiteral("the second save changed the %1:\nfirst:  %2\nsecond: %3")
        .arg(QLatin1StringView(body), first.left(3000), second.left(3000));
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QString input = fuzz::text(data, size);
    fuzz::TimeBound bound(kTarget, int(fuzz::kRenderBoundMs * fuzz::boundScale(size)));
    round_trip::SavedBodies first;
    try {
        first = round_trip::save(pageOfInput(input));
    } catch (const ThreadEditRestoreException&) {
        return 0; // nothing to restore
    } catch (const std::invalid_argument&) {
        return 0; // a poll whose choices are no list fails the restore, as it should
    } catch (const ComposerExportException&) {
        return 0; // the composer refuses to send a post that would lose a block
    }
    if (first.webHtml.trimmed().isEmpty()) {
        return 0; // the publisher refuses a thread without content
    }
    round_trip::SavedBodies second;
    try {
        second = round_trip::save(round_trip::pageOf(first));
    } catch (const std::exception& error) {
        fuzz::fail(kTarget, QStringLiteral("the second save failed: %1\nfirst post HTML: %2")
                                .arg(QString::fromUtf8(error.what()), first.postHtml.left(3000)));
    }
    if (second.postHtml != first.postHtml) {
        fuzz::fail(kTarget, difference("post HTML", first.postHtml, second.postHtml));
    }
    if (second.webHtml != first.webHtml) {
        fuzz::fail(kTarget, difference("web-editor HTML", first.webHtml, second.webHtml));
    }
    if (second.jsonV3 != first.jsonV3) {
        fuzz::fail(kTarget, difference("JSON v3 document", first.jsonV3, second.jsonV3));
    }
    return 0;
}
