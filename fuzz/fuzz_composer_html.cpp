// The composer's HTML normalizer over any text: raw document HTML, post HTML and forum
// web-editor HTML all become post HTML, and that post HTML reads back unchanged.
#include "fuzz_support.h"

#include "services/composer/html_export_service.h"

namespace {

constexpr const char* kTarget = "fuzz_composer_html";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QString html = fuzz::text(data, size);
    const HtmlExportService service;
    QString first;
    QString second;
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        first = service.normalizeRichTextHtml(html).toHtml();
        second = service.normalizeRichTextHtml(first).toHtml();
    }
    if (second != first) {
        fuzz::fail(kTarget, QStringLiteral("post HTML is no fixed point:\n%1\n%2")
                                .arg(first.left(2000), second.left(2000)));
    }
    return 0;
}
