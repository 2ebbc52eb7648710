#pragma once

#include "models/thread/reply_visibility.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The notice on a reply or a quote that others cannot see: an info icon and the text, on the
// error container colour. Key: reply-not-display-banner.
class ReplyVisibilityBanner final : public QWidget {
    Q_OBJECT

public:
    explicit ReplyVisibilityBanner(const QString& text, QWidget* parent = nullptr);

    QString text() const;

    // Why a reply is not shown; none when it is visible.
    static std::optional<QString> reason(ReplyVisibility visibility);
    // On a card: "其他用户当前无法显示该内容。原因：" and the reason; in a quote the reason alone.
    static std::optional<QString> bannerText(ReplyVisibility visibility, bool inQuote);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};
