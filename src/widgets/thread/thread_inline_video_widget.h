#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AppContext;

// The video of a main post or a reply inside its card: a poster with a play button, then the
// player with its controls.
class ThreadInlineVideoWidget final : public QWidget {
    Q_OBJECT

public:
    ThreadInlineVideoWidget(AppContext& context, std::optional<QString> videoUrl,
                            std::optional<QString> coverUrl, QString sectionKey,
                            QString playButtonKey, QWidget* parent = nullptr);

    const std::optional<QString>& videoUrl() const { return m_videoUrl; }
    const std::optional<QString>& coverUrl() const { return m_coverUrl; }

private:
    AppContext& m_context;
    std::optional<QString> m_videoUrl;
    std::optional<QString> m_coverUrl;
};
