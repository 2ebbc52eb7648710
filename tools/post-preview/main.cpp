// Renders the HTML of a post the way the program shows it, at a given width, in the light or
// the dark theme, offscreen, into a PNG. Images come from the fake forum when its port is
// given (the image hosts are reached through it as a proxy); otherwise no request is made and
// images keep their reserved space.
#include "models/post/post_block_builder.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "theme/theme_applier.h"
#include "utils/html/html_parser.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/post_text_theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kPadding = 16;

// The page around the post: the theme's surface, with the usual padding.
class PreviewPage final : public QWidget {
public:
    explicit PreviewPage(QWidget* post)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        layout->addWidget(post);
        layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
    }
};

QWidget* buildPost(const QString& html, QWidget* parent)
{
    static PostTextSelection selection;
    static PelorandHtmlWidgetFactory factory(0.5, 1.4);
    factory.setTextSelection(&selection);
    const PostTextStyle style =
        postTextTheme::style(parent, PelorandThemeContext::textStyle(parent, TextRole::bodyLarge));
    factory.setTextColors(style.colors);
    const auto root = parseHtmlFragment(html);
    std::vector<PostBlock> blocks = PostBlockBuilder(style).build(*root).blocks;
    return factory.buildColumn(blocks, parent);
}

} // namespace

int main(int argc, char* argv[])
{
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
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG to write."),
                                       QStringLiteral("PATH"), QStringLiteral("post.png"));
    parser.addOptions({widthOption, darkOption, outOption});
    parser.addPositionalArgument(QStringLiteral("html"), QStringLiteral("The post's HTML file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(2);
    }
    QFile file(parser.positionalArguments().constFirst());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QString html = QString::fromUtf8(file.readAll());

    appFonts::registerCarriedFonts();
    applyAppTheme(app, std::make_shared<const AppTheme>(buildAppTheme(
                           AppThemeInput(),
                           parser.isSet(darkOption) ? Brightness::dark : Brightness::light)));
    const int width = std::max(200, parser.value(widthOption).toInt());
    QWidget holder;
    auto* page = new PreviewPage(buildPost(html, &holder));
    page->setParent(nullptr);
    page->resize(width, 100);
    page->show();
    const int height = page->layout()->totalHeightForWidth(width);
    page->resize(width, std::max(100, height));
    QCoreApplication::processEvents();
    page->resize(width, std::max(100, page->layout()->totalHeightForWidth(width)));
    QCoreApplication::processEvents();
    const QPixmap shot = page->grab();
    if (!shot.save(parser.value(outOption))) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(parser.value(outOption)));
        return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(parser.value(outOption)), shot.width(), shot.height());
    delete page;
    return 0;
}
