#pragma once

#include "models/author_identity.h"
#include "models/thread/single_reply_floor.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class AppContext;
class LazyCardColumn;
class QScrollArea;
class QVBoxLayout;
class ReplyFloor;
class ThreadLightedRepliesHeader;

// What the lighted replies section shows and does. A function "for" a reply gives that reply's
// value; an action function may give an empty callback.
struct ThreadLightedRepliesConfig {
    using ActionFor = std::function<std::function<void()>(const SingleReplyFloor& reply)>;

    QList<SingleReplyFloor> replies;
    QSet<QString> lightedPids;
    QSet<QString> pendingLightPids;
    QHash<QString, int> lightCountOverrides;
    std::function<std::optional<QString>(const SingleReplyFloor& reply)> giftTotalTextFor;
    std::function<bool(const SingleReplyFloor& reply)> isGiftTotalRefreshingFor;
    ActionFor onGiftTotalRefreshTapFor;
    bool initiallyCollapsed = false;
    double maxContentWidth = std::numeric_limits<double>::infinity();
    std::optional<QString> currentUserPuid;
    ActionFor onLightTapFor;
    ActionFor onUnlightTapFor;
    ActionFor onReportTapFor;
    ActionFor onGiftTapFor;
    ActionFor onReplyTapFor;
    ActionFor onViewRepliesTapFor;
    ActionFor onOnlyThisAuthorTapFor;
};

// The lighted replies on page 1 of a thread: a strip of 8, the header card (68 high) and, while
// expanded, one reply card per lighted reply. It starts collapsed or expanded as its first
// configuration says; later configurations never change that. While expanded its header stays
// at the top of the viewport (setViewportTop) until the section's end scrolls past.
//
// The cards are made as they come near the visible part of the page's scroll area, as the
// floors are, so that a thread opens without building long replies below the fold; once made
// they stay while their replies do, and the others are made ahead while the reader pauses.
class ThreadLightedRepliesSection final : public QWidget {
    Q_OBJECT

public:
    // The section must sit inside the area's widget.
    ThreadLightedRepliesSection(AppContext& context, ThreadLightedRepliesConfig config,
                                QScrollArea* area, QWidget* parent = nullptr);
    ~ThreadLightedRepliesSection() override;

    // Brings the cards up to date; a card of an unchanged reply updates in place.
    void setConfig(ThreadLightedRepliesConfig config);
    const ThreadLightedRepliesConfig& config() const { return m_config; }

    bool isCollapsed() const { return m_collapsed; }
    void toggleCollapsed();
    ThreadLightedRepliesHeader* header() const { return m_header; }
    // The card of a lighted reply while it is built.
    ReplyFloor* floorFor(const QString& pid) const;
    // The column of the cards.
    LazyCardColumn* cardColumn() const { return m_column; }

    // The top of the visible part, in the section's coordinates; the header follows it.
    void setViewportTop(int top);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index,
                                   const QStringList& saveImageUrls, const QVariantList& heroTags);
    void userHomeRequested(const AuthorIdentity& identity);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncCards();
    void placeHeader();
    ReplyFloor* makeCard(qsizetype index, QWidget* column);

    AppContext& m_context;
    ThreadLightedRepliesConfig m_config;
    bool m_collapsed;
    QVBoxLayout* m_layout;
    QWidget* m_headerSlot;
    QWidget* m_cards;
    QVBoxLayout* m_cardsLayout;
    LazyCardColumn* m_column;
    ThreadLightedRepliesHeader* m_header;
    int m_viewportTop = 0;
};
