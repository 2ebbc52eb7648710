#pragma once

#include "models/post/built_post.h"
#include "models/post/post_block_builder.h"
#include "models/post/post_html_preparation.h"
#include "theme/text_theme.h"
#include "widgets/post/post_block_column.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class AppSettingsViewModel;
class HtmlNode;
class ImageLoader;
class PelorandHtmlWidgetFactory;
class PostTextSelection;
class QTimer;

// The body of a post, a reply, a quote or a message, turned from its HTML into views: the
// HTML is parsed once, the reserved attributes are dropped, escaped dice are restored and the
// images are numbered for the gallery; then the blocks are built (the program's own elements
// as views of their own) and laid out in this column, whose text can be selected and copied
// across blocks.
//
// It never navigates: link taps and gallery requests leave as signals, which the page turns
// into navigation (see pages/post/post_content_navigation.h). Image shrink factors follow the
// settings view model, when one is given, without rebuilding the post.
//
// A short body is built in the constructor. A long one would hold the window while it is parsed
// and built, so it is read and built on a worker thread, and its views join the column a few at
// a time, one share of an event loop turn each, each after a whole turn (input, timers,
// painting); until built() the column holds what has come so far, and the gallery
// and isTruncated() are empty.
class PelorandHtmlWidget final : public PostBlockColumn {
    Q_OBJECT

public:
    struct Options {
        // Shrink factors come from here (trigger 1.4 and target 0.5 without).
        AppSettingsViewModel* settings = nullptr;
        // Where images come from; without a loader they keep their reserved space.
        ImageLoader* imageLoader = nullptr;
        bool enableImageShrink = true;
        // Numbered images open the gallery when tapped.
        bool enableImageTap = true;
        // file: and asset: images, for the composer's own previews only.
        bool allowLocalImageSources = false;
        // The program's own elements (card links, dice, polls) as their own views; off, they
        // render as ordinary markup, as in a private message.
        bool enableCustomElements = true;
        // Builds the live view of a poll span; without it the span shows a placeholder.
        std::function<QWidget*(qint64 voteId, QWidget* parent)> pollBuilder;
    };

    PelorandHtmlWidget(QString html, TextStyle textStyle, QString heroTagNamespace, Options options,
                       QWidget* parent = nullptr);
    PelorandHtmlWidget(QString html, TextStyle textStyle, QString heroTagNamespace,
                       QWidget* parent = nullptr);
    ~PelorandHtmlWidget() override;

    const QString& html() const { return m_html; }
    const QString& heroTagNamespace() const { return m_heroTagNamespace; }
    const PreparedImageGallery& gallery() const { return m_gallery; }
    PelorandHtmlWidgetFactory& factory() const { return *m_factory; }
    PostTextSelection* textSelection() const { return m_selection; }
    const PostBlockColumn* column() const { return this; }
    // The post was longer than the renderer shows; its end is cut with a notice.
    bool isTruncated() const { return m_truncated; }
    // Every view of the post is in the column.
    bool isBuilt() const { return m_built; }

    // Bodies longer than this many characters of HTML are built off the UI thread.
    static constexpr qsizetype kInlineBuildCharacters = 32 * 1024;

    // The text colour; an invalid colour follows the theme again. A textStyle colour other
    // than the theme's text colour is kept the same way (it does not follow theme changes).
    void setTextColor(const QColor& color);
    // Links in this colour instead of the theme's; invalid: the theme's.
    void setLinkColor(const QColor& color);

    // The program's own elements: card links, rolled dice (else their markup as text) and
    // poll spans. Everything else renders by default.
    static PostElementClaim claimCustomElement(const HtmlNode& element);

Q_SIGNALS:
    // The last view of a post built off the UI thread has joined the column.
    void built();
    // An address as the post wrote it (trimmed), from a link or a card.
    void linkTapped(const QString& href);
    // A numbered image was tapped; the lists are the post's whole gallery.
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index,
                                   const QStringList& saveImageUrls, const QVariantList& heroTags);

private:
    void build(const TextStyle& textStyle);
    QCoro::Task<> buildOffThread(PostBlockBuilder builder);
    void adopt(BuiltPost post);
    void addPendingBlocks();
    void openPhotoGallery(int index);
    void applySettings();

    QString m_html;
    QString m_heroTagNamespace;
    Options m_options;
    PreparedImageGallery m_gallery;
    std::unique_ptr<PelorandHtmlWidgetFactory> m_factory;
    PostTextSelection* m_selection;
    bool m_truncated = false;
    bool m_built = false;
    // A post built off the UI thread: its blocks, and the first whose view is still to come.
    std::vector<PostBlock> m_pendingBlocks;
    std::size_t m_nextPendingBlock = 0;
    QTimer* m_nextShare = nullptr;
};
