#pragma once

#include "theme/app_icons.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class ComposerEmotionCacheManager;

// One emotion picture, fitted inside the widget keeping its shape. An http(s) address loads
// through the emotion cache under the key, and when that fails once more without the cache; any
// other address is a local picture (a resource ":/…", a file: URL or a path) opened under the
// composer's local-file rule. An image outline shows while it loads, the fallback icon when it
// cannot be shown or there is no address. Loading starts when the widget is first painted.
class EmotionImage final : public QWidget {
    Q_OBJECT

public:
    enum class State { Idle, Loading, Shown, Fallback };

    EmotionImage(QString url, ComposerEmotionCacheManager* cache, QString cacheKey,
                 appIcons::Glyph fallback, QWidget* parent = nullptr);

    State state() const { return m_state; }
    // Starts the load now (it otherwise starts with the first paint).
    void ensureLoading();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadCached();
    void loadPlain(const QUrl& url, bool local);
    void showResult(const QImage& image);

    QString m_url;
    QPointer<ComposerEmotionCacheManager> m_cache;
    QString m_cacheKey;
    appIcons::Glyph m_fallback;
    State m_state = State::Idle;
    QImage m_image;
};
