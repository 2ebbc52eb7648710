// Renders the HTML of a post the way the program shows it (PelorandHtmlWidget), at a given
// width, in the light or the dark theme, offscreen, into a PNG. Images come from the fake
// forum when its port is given (every request goes to it as a proxy, as in the demo), and so
// do the polls, shown live; otherwise nothing is requested, images keep their reserved space
// and polls show their placeholder.
//
//   pelorand_post_preview [--width 920] [--dark] [--fake-forum-port N] [--expand-images]
//                         [--out post.png] post.html
#include "network/app_http_client.h"
#include "network/forum_endpoints.h"
#include "services/media/image_loader.h"
#include "services/vote/vote_service.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "theme/theme_applier.h"
#include "viewModels/vote/poll_view_model.h"
#include "widgets/common/pelorand_shrinkable_image.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/vote/vote_widget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// Applied on all four sides, so a page 920 wide leaves 888 pixels for the post.
constexpr int kPadding = 16;

// The page around the post: the theme's surface, with the usual padding.
class PreviewPage final : public QWidget {
public:
    PreviewPage()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        // The stretch takes the spare height, which keeps a post shorter than the page at the top.
        layout->addStretch(1);
    }

    // Index 0 is above the stretch. Inserting also makes the page the post's parent, so the page
    // deletes it. The cast holds because the constructor installs a QVBoxLayout.
    void setPost(QWidget* post) { static_cast<QVBoxLayout*>(layout())->insertWidget(0, post); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
    }
};

// Whether a poll of the post is still loading.
bool pollsLoading(const QWidget* post)
{
    // The polls are looked up afresh on each call, so widgets created while events run are
    // included. A post without polls counts as idle.
    for (const VoteWidget* poll : post->findChildren<VoteWidget*>()) {
        if (poll->model()->isLoading()) {
            return true;
        }
    }
    return false;
}

// Runs the event loop until the loader and the polls are idle for a moment, or the time is up.
void waitForImages(const ImageLoader* loader, const QWidget* post, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    int quiet = 0;
    // Ten idle rounds in a row are needed, about 100 ms or more, and a busy round sets the count
    // back to 0. This bridges the gap between one load ending and the next one starting. A null
    // loader counts as idle.
    while (!deadline.hasExpired() && quiet < 10) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool busy = (loader && loader->pendingLoadCount() > 0) || pollsLoading(post);
        quiet = busy ? 0 : quiet + 1;
        // processEvents returns as soon as nothing is pending, so without this sleep the ten
        // rounds could pass in an instant.
        QThread::msleep(10);
    }
}

// The height follows from the width, and handling the resize can change what the content needs, so
// the height is measured again in each of three passes. It never goes below 100.
void layOut(QWidget* page, int width)
{
    for (int i = 0; i < 3; ++i) {
        page->resize(width, std::max(100, page->layout()->totalHeightForWidth(width)));
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, which loads the platform plugin when constructed. A value
    // already in the environment wins, so the page can also be shown on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelorand_post_preview"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a post's HTML to a PNG."));
    parser.addHelpOption();
    const QCommandLineOption widthOption(QStringLiteral("width"),
                                         QStringLiteral("Window width in pixels."),
                                         QStringLiteral("N"), QStringLiteral("920"));
    const QCommandLineOption darkOption(QStringLiteral("dark"), QStringLiteral("Dark theme."));
    const QCommandLineOption portOption(
        QStringLiteral("fake-forum-port"),
        QStringLiteral("Load images through the fake forum listening on this port."),
        QStringLiteral("N"));
    const QCommandLineOption domainOption(QStringLiteral("domain"),
                                          QStringLiteral("Forum domain of the fake forum."),
                                          QStringLiteral("D"), QStringLiteral("vizu.test"));
    const QCommandLineOption expandOption(QStringLiteral("expand-images"),
                                          QStringLiteral("Tap every shrunk image once."));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG to write."),
                                       QStringLiteral("PATH"), QStringLiteral("post.png"));
    parser.addOptions({widthOption, darkOption, portOption, domainOption, expandOption, outOption});
    parser.addPositionalArgument(QStringLiteral("html"), QStringLiteral("The post's HTML file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        // showHelp exits with status 2, so constFirst() below is not reached with an empty list.
        parser.showHelp(2);
    }
    QFile file(parser.positionalArguments().constFirst());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QString html = QString::fromUtf8(file.readAll());

    // Fonts and theme come before the widgets, since the post is given its text style when it is
    // constructed.
    appFonts::registerCarriedFonts();
    applyAppTheme(app, std::make_shared<const AppTheme>(buildAppTheme(
                           AppThemeInput(),
                           parser.isSet(darkOption) ? Brightness::dark : Brightness::light)));

    // These stay null without a port, and the code below tests for that. The service is built on
    // the client and declared after it, so it is destroyed first.
    std::unique_ptr<ImageLoader> loader;
    std::unique_ptr<AppHttpClient> client;
    std::unique_ptr<VoteService> votes;
    if (parser.isSet(portOption)) {
        ForumEndpoints endpoints =
            ForumEndpoints::forDomain(QStringLiteral("http"), parser.value(domainOption), QUrl());
        // The proxy is set before the loader and the client are built, because both take the
        // endpoints at construction.
        endpoints.proxyHost = QStringLiteral("127.0.0.1");
        endpoints.proxyPort = quint16(parser.value(portOption).toUInt());
        loader = std::make_unique<ImageLoader>(endpoints);
        client = AppHttpClient::withAuth(endpoints, nullptr);
        votes = std::make_unique<VoteService>(*client);
    }

    // toInt gives 0 for text that is not a number, so such a value ends up at 200, as does a width
    // of 50.
    const int width = std::max(200, parser.value(widthOption).toInt());
    PelorandHtmlWidget::Options options;
    options.imageLoader = loader.get();
    if (votes) {
        // The builder holds plain pointers to the service and the loader, so both must live as
        // long as the post can create polls. Each poll gets a view model of its own, which the
        // widget takes over.
        options.pollBuilder = [service = votes.get(),
                               images = loader.get()](qint64 voteId, QWidget* parent) -> QWidget* {
            return new VoteWidget(std::make_unique<PollViewModel>(*service, voteId), images,
                                  parent);
        };
    }
    auto page = std::make_unique<PreviewPage>();
    // Created without a parent; setPost hands it to the page. The page has to exist already, as
    // the text style is read through it.
    auto* post = new PelorandHtmlWidget(
        html, PelorandThemeContext::textStyle(page.get(), TextRole::bodyLarge),
        QStringLiteral("preview"), options);
    page->setPost(post);
    // Qt holds back the resize events of a hidden widget, so the page is shown before it is laid
    // out.
    page->show();
    layOut(page.get(), width);
    // The first layout gives the widgets their real sizes before the wait; the second takes in
    // images and polls that changed the height. Running out of the ten seconds is no error: the
    // picture shows what has loaded by then.
    waitForImages(loader.get(), post, 10'000);
    layOut(page.get(), width);
    if (parser.isSet(expandOption)) {
        for (PelorandShrinkableImage* image : post->findChildren<PelorandShrinkableImage*>()) {
            if (image->isShrunk()) {
                // The point is in the image's own coordinates, and mapToGlobal supplies the
                // matching screen position.
                const QPoint at(12, 12);
                QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                // The buttons argument is the state after the event, so the release names the left
                // button but reports none held.
                QMouseEvent release(QEvent::MouseButtonRelease, at, image->mapToGlobal(at),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                // sendEvent delivers at once and does not take ownership, so events on the stack
                // will do.
                QCoreApplication::sendEvent(image, &press);
                QCoreApplication::sendEvent(image, &release);
            }
        }
        // Expanded images need more height, so the page is measured again before the shot.
        layOut(page.get(), width);
    }
    const QPixmap shot = page->grab();
    // No format is passed, so Qt picks it from the file name's suffix, and a name without a known
    // one fails here.
    if (!shot.save(parser.value(outOption))) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(parser.value(outOption)));
        return 1;
    }
    std::printf("%s: %dx%d%s\n", qPrintable(parser.value(outOption)), shot.width(), shot.height(),
                post->isTruncated() ? " (cut)" : "");
    // The page goes while the loader, client and service its widgets use are still alive. It
    // deletes the post too, so post must not be used after this.
    page.reset();
    return 0;
}
