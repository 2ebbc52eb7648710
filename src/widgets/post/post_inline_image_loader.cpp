/*
 * Groups the images of a rich text view by normalised address and moves each group between idle,
 * requested, held and failed as the visible part of the scroll area nears or leaves its lines. The
 * constructor builds the groups and finds their character positions; a watcher, started once the
 * view is shown, then reports to onCheck, which turns line extents into setNear calls. setNear
 * asks the loader or lets go, and apply hands answers to the view. Groups are addressed by index,
 * which holds because the vector stops growing after construction.
 */
#include "widgets/post/post_inline_image_loader.h"

#include "models/post/post_image_urls.h"
#include "models/post/post_text_format.h"
#include "widgets/post/rich_text_block.h"

#include <QEvent>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>

PostInlineImageLoader::PostInlineImageLoader(RichTextBlock& view, ImageLoader& loader,
                                             const QList<PostInlineImage>& images,
                                             ImageLoadOptions options)
    : QObject(&view)
    , m_view(view)
    , m_loader(loader)
    , m_options(options)
{
    QHash<QString, std::size_t> byName;
    QHash<QString, std::size_t> bySource;
    for (const PostInlineImage& image : images) {
        // A resource name belongs to one source only, so a repeated name keeps its first address.
        if (byName.contains(image.resourceName)) {
            continue;
        }
        const std::optional<QString> source = normalizePostImageUrl(image.source);
        if (!source) {
            view.setInlineImageFailed(image.resourceName);
            continue;
        }
        auto found = bySource.constFind(*source);
        if (found == bySource.cend()) {
            // The size before the push is the index the new entry is about to get.
            found = bySource.insert(*source, m_sources.size());
            m_sources.push_back(Source{QUrl(*source), {}, {}, State::idle, std::nullopt});
        }
        m_sources[*found].names.append(image.resourceName);
        byName.insert(image.resourceName, *found);
    }
    // Where each picture stands in the text, read once.
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != postText::inlineImageObject) {
                continue;
            }
            const auto index = byName.constFind(format.toImageFormat().name());
            if (index == byName.cend()) {
                continue;
            }
            // Neighbouring object characters with equal formats can share one fragment, so each
            // character's position is recorded.
            for (int i = 0; i < fragment.length(); ++i) {
                m_sources[*index].positions.push_back(fragment.position() + i);
            }
        }
    }
    if (m_sources.empty()) {
        return;
    }
    view.installEventFilter(this);
    // A view that is already visible may send no further Show event to start from.
    if (view.isVisible()) {
        startWatching();
    }
}

int PostInlineImageLoader::requestedCount() const
{
    return int(std::count_if(m_sources.begin(), m_sources.end(), [](const Source& source) {
        return source.state == State::requested;
    }));
}

int PostInlineImageLoader::heldCount() const
{
    return int(std::count_if(m_sources.begin(), m_sources.end(),
                             [](const Source& source) { return source.state == State::held; }));
}

bool PostInlineImageLoader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view) {
        switch (event->type()) {
        case QEvent::Show:
            // Watching starts once; later shows only ask the existing watch for a fresh check.
            if (!m_watching) {
                startWatching();
            } else {
                NearViewportWatcher::recheck(&m_view);
            }
            break;
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // The lines moved, or the text got its layout.
            NearViewportWatcher::recheck(&m_view);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PostInlineImageLoader::startWatching()
{
    m_watching = true;
    if (!NearViewportWatcher::watchParts(
            &m_view, [this](const NearViewportWatcher::Reach& reach) { onCheck(reach); })) {
        // In no scroll area: shown is near.
        for (std::size_t i = 0; i < m_sources.size(); ++i) {
            setNear(i, true);
        }
    }
}

std::optional<std::pair<int, int>> PostInlineImageLoader::extent(const Source& source) const
{
    std::optional<std::pair<int, int>> out;
    for (const int position : source.positions) {
        const auto line = m_view.laidOutLineExtent(position);
        // One line without layout makes the whole extent unknown, since a partial one could judge
        // the source too far away.
        if (!line) {
            return std::nullopt;
        }
        // Lines at 100 to 120 and 900 to 920 give 100 to 920, so a source shown twice also counts
        // as near between its two places.
        out =
            out ? std::pair{std::min(out->first, line->first), std::max(out->second, line->second)}
                : *line;
    }
    return out;
}

void PostInlineImageLoader::onCheck(const NearViewportWatcher::Reach& reach)
{
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        bool near = false;
        if (reach.shown) {
            const auto lines = extent(m_sources[i]);
            if (!lines) {
                // Not laid out yet: a later check, once it is, decides.
                continue;
            }
            // The previous answer goes in as well, so that the distance for letting go can differ
            // from the one for loading.
            near = reach.isNear(lines->first, lines->second, m_sources[i].near);
        }
        setNear(i, near);
    }
}

void PostInlineImageLoader::setNear(std::size_t index, bool near)
{
    Source& source = m_sources[index];
    // An unset value equals neither true nor false, so the first answer always gets past this
    // test.
    if (source.near == near) {
        return;
    }
    source.near = near;
    if (!near) {
        if (source.state == State::requested) {
            m_loader.withdraw(source.url, this, m_options);
        }
        if (source.state == State::held) {
            for (const QString& name : source.names) {
                m_view.releaseInlineImage(name);
            }
        }
        // A failed source keeps its state, which stops the idle test below from asking for it
        // again on return.
        if (source.state != State::failed) {
            source.state = State::idle;
        }
        return;
    }
    if (source.state != State::idle) {
        return;
    }
    // A cached picture is applied at once, without passing through the requested state.
    if (ImageLoader::isAllowedSource(source.url, m_options)) {
        if (auto cached = m_loader.cachedImage(source.url, m_options)) {
            apply(index, ImageLoadResult{std::move(cached)});
            return;
        }
    }
    // Set before the call, because the callback drops its answer unless the state is requested.
    source.state = State::requested;
    m_loader.load(
        source.url, this,
        [this, index](const ImageLoadResult& result) {
            // An answer that arrives after the source went out of reach finds it idle and is
            // ignored.
            if (m_sources[index].state == State::requested) {
                apply(index, result);
            }
        },
        m_options);
}

void PostInlineImageLoader::apply(std::size_t index, const ImageLoadResult& result)
{
    Source& source = m_sources[index];
    source.state = result.isBroken() ? State::failed : State::held;
    for (const QString& name : source.names) {
        if (result.isBroken()) {
            m_view.setInlineImageFailed(name);
        } else {
            m_view.setInlineImage(name, result.image);
        }
    }
}
