#pragma once

#include "models/thread_list/single_thread_title.h"
#include "theme/app_icons.h"
#include "widgets/common/tappable_card.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ThreadTitleBlurMask;

// A small badge of a thread: its object name, icon, label and colour family.
struct ThreadBadgeKind {
    enum class Tone { primary, secondary, tertiary };

    QString key;
    appIcons::Glyph icon = 0;
    QString label;
    Tone tone = Tone::primary;
};

// One row of the thread list as a tappable card: the title (masked when it is a spoiler and not
// the reader's own) with its pin and badges, the status badges, the recommend and reply counts,
// the time and the author. The whole card is one tap target.
// The forum's texts are shown through text::singleLine: no control character, no bidi override,
// and never longer than its cut, so a hostile row costs no more layout than a long one.
class SingleThreadTitleCard final : public TappableCard {
    Q_OBJECT

public:
    SingleThreadTitleCard(const SingleThreadTitle& thread, bool isEssence,
                          const std::optional<QString>& currentUserPuid, QWidget* parent = nullptr);
    ~SingleThreadTitleCard() override;

    const SingleThreadTitle& thread() const { return m_thread; }
    bool isEssence() const { return m_essence; }
    const std::optional<QString>& currentUserPuid() const { return m_currentUserPuid; }
    void setThread(const SingleThreadTitle& thread);
    void setEssence(bool essence);
    void setCurrentUserPuid(const std::optional<QString>& puid);

    ThreadTitleBlurMask* titleMask() const { return m_mask; }

    // The reader's own thread: the trimmed puid is not empty and is the row's puid in decimal.
    static bool isOwnThread(const SingleThreadTitle& thread,
                            const std::optional<QString>& currentUserPuid);
    // Badges before the title: essence, then video or vote.
    static QList<ThreadBadgeKind> leadingTitleBadges(const SingleThreadTitle& thread,
                                                     bool isEssence);
    // Badges under the title: GIF for is_gif 1.
    static QList<ThreadBadgeKind> statusBadges(const SingleThreadTitle& thread);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Badge;
    class TitleRow;

    struct InfoItem {
        appIcons::Glyph icon = 0;
        QRectF iconBox;
        QPointF textOrigin;
        QString text;
    };
    struct Layout {
        int width = -1;
        int height = 0;
        QRect title;
        QList<QRect> statusBadges;
        QList<InfoItem> items;
    };

    const Layout& layoutFor(int width) const;
    void applyThread();
    void updateStatusBadges();
    void contentChanged();
    void arrange();
    void refreshFonts() const;

    SingleThreadTitle m_thread;
    // The row's texts as shown: safe for one line and cut at their longest.
    QString m_shownUserName;
    QString m_shownTime;
    bool m_essence = false;
    std::optional<QString> m_currentUserPuid;

    TitleRow* m_titleRow;
    ThreadTitleBlurMask* m_mask;
    QList<Badge*> m_statusBadges;

    mutable Layout m_layout;
    mutable QFont m_infoFont;
    mutable bool m_fontsValid = false;
    bool m_sized = false;
};
