// A rendered post (PelorandHtmlWidget: parse, passes, blocks, views) laid out at a narrow and
// a wide width offscreen, from any post body.
#include "fuzz_support.h"

#include "theme/text_theme.h"
#include "widgets/post/pelorand_html_widget.h"

#include <QApplication>
#include <QEventLoop>

#include <memory>

namespace {

constexpr const char* kTarget = "fuzz_post_render";

void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        fuzz::prepareEnvironment();
        static int argc = 1;
        static char name[] = "fuzz_post_render";
        static char* argv[] = {name, nullptr};
        // Never destroyed, as in fuzz_support: Qt's caches stay reachable.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
}

void layOut(QWidget& view, int width)
{
    const int height = view.heightForWidth(width);
    if (height < 0) {
        fuzz::fail(kTarget, QStringLiteral("no height for a width"));
    }
    view.resize(width, std::max(1, height));
    QCoreApplication::sendPostedEvents();
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    ensureApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kRenderBoundMs);
    const QString html = fuzz::text(data, size);

    auto view = std::make_unique<PelorandHtmlWidget>(html, TextStyle(), QStringLiteral("fuzz"));
    if (!view->isBuilt()) {
        // A long body is built on a worker: wait for its views, which are what is laid out
        // here, and so that no worker is left reading when the process ends.
        QEventLoop loop;
        QObject::connect(view.get(), &PelorandHtmlWidget::built, &loop, &QEventLoop::quit);
        loop.exec();
    }
    layOut(*view, 360);
    layOut(*view, 920);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
