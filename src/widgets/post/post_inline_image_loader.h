#pragma once

#include "models/post/post_blocks.h"
#include "services/media/image_loader.h"
#include "widgets/common/near_viewport_watcher.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

class RichTextBlock;

// Loads the pictures inside one post text the way picture blocks load theirs: a picture is
// asked of the image loader once its line comes within a screenful of the visible part of the
// scroll area around the text, and let go once it is more than two screenfuls away; the text
// keeps its box, so nothing moves. Before the text is laid out at its width nothing loads.
// Outside any scroll area a shown text loads all of its pictures. A picture that failed stays
// failed. One source named by several pictures is loaded once for all of them.
class PostInlineImageLoader final : public QObject {
    Q_OBJECT

public:
    // Lives as a child of the view; `loader` must outlive it.
    PostInlineImageLoader(RichTextBlock& view, ImageLoader& loader,
                          const QList<PostInlineImage>& images, ImageLoadOptions options);

    // Sources asked for and not answered yet, and sources whose pictures are held now.
    int requestedCount() const;
    int heldCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { idle, requested, held, failed };
    struct Source {
        QUrl url;
        QStringList names;
        // The object characters that show it.
        std::vector<int> positions;
        State state = State::idle;
        std::optional<bool> near;
    };

    void startWatching();
    void onCheck(const NearViewportWatcher::Reach& reach);
    // The top and bottom of every line that shows the source; none before layout.
    std::optional<std::pair<int, int>> extent(const Source& source) const;
    void setNear(std::size_t index, bool near);
    void apply(std::size_t index, const ImageLoadResult& result);

    RichTextBlock& m_view;
    ImageLoader& m_loader;
    ImageLoadOptions m_options;
    std::vector<Source> m_sources;
    bool m_watching = false;
};
