#pragma once

#include "widgets/common/coming_soon_page.h"

#include <optional>

class AppContext;

// Writes a reply to a thread or to one of its replies. Not available yet; says so.
class ReplyComposerSheet final : public ComingSoonPage {
    Q_OBJECT

public:
    ReplyComposerSheet(AppContext& context, QString title, QString submitLabel, QString tid,
                       QString quotePid, QString placeholder, QString contextLabel,
                       std::optional<QString> contextPreview, bool allowVideo,
                       QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& submitLabel() const { return m_submitLabel; }
    const QString& tid() const { return m_tid; }
    const QString& quotePid() const { return m_quotePid; }
    const QString& placeholder() const { return m_placeholder; }
    const QString& contextLabel() const { return m_contextLabel; }
    const std::optional<QString>& contextPreview() const { return m_contextPreview; }
    bool allowVideo() const { return m_allowVideo; }

private:
    QString m_title;
    QString m_submitLabel;
    QString m_tid;
    QString m_quotePid;
    QString m_placeholder;
    QString m_contextLabel;
    std::optional<QString> m_contextPreview;
    bool m_allowVideo;
};
