/*
 * Builds the card of one thread in the constructor, from top to bottom: two time rows, the title
 * block inside a blur mask, and a row of counts. After that setTitle is the one way here to change
 * it, and it keeps the stored thread, the accessible name, the label and the mask in step. Two
 * static helpers decide whether the thread is the reader's own and how a time is written.
 */
#include "widgets/user/user_home_thread_card.h"

#include "theme/app_icons.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "utils/thread_title_mask_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/thread/thread_title_blur_mask.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Makes no widget for the row itself: the icon and the label become children of parent, and the
// returned layout has no owner until the caller adds it to another layout. The label takes the
// stretch, so it fills the width beside the icon.
QHBoxLayout* timeRow(appIcons::Glyph glyph, const QString& text, const QString& name,
                     QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(
        glyph, 16, [](const ColorScheme& scheme) { return scheme.onSurfaceVariant; }, parent));
    auto* label = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, parent);
    label->setObjectName(name);
    label->setDisplayText(text);
    row->addWidget(label, 1);
    return row;
}

// An icon and its count, laid out in the card's own widget (no box of their own: cards are made
// while the list scrolls, and every widget costs its polish and layout).
QHBoxLayout* statItem(appIcons::Glyph glyph, qint64 count, const QString& name, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(
        glyph, 16, [](const ColorScheme& scheme) { return scheme.onSurfaceVariant; }, parent));
    auto* label =
        new ClampedLabel(TextRole::labelMedium, &ColorScheme::onSurfaceVariant, 1, parent);
    label->setObjectName(name);
    label->setDisplayText(QString::number(count));
    // No stretch here, unlike in timeRow: the item stays as narrow as its content, so the counts
    // can gather at one side of the card.
    row->addWidget(label);
    return row;
}

} // namespace

UserHomeThreadCard::UserHomeThreadCard(const UserHomeThreadTitle& thread, bool maskSpoilers,
                                       const std::optional<QString>& currentPuid, QWidget* parent)
    : MentionCardShell(parent)
    , m_thread(thread)
    , m_mask(nullptr)
{
    // The tid in the name tells the cards of one list apart; the names of the inner widgets are
    // the same on each card.
    setObjectName(QStringLiteral("user-home-thread-%1").arg(thread.tid));
    setAccessibleName(text::singleLine(thread.title));
    QVBoxLayout* column = this->column();
    column->addLayout(timeRow(appIcons::clockOutline,
                              QStringLiteral("发送时间：") + timeText(thread.createdAt()),
                              QStringLiteral("user-home-thread-created"), this));
    column->addLayout(timeRow(appIcons::timerSand,
                              QStringLiteral("最后回复：") + timeText(thread.lastReplyTime()),
                              QStringLiteral("user-home-thread-last-reply"), this));

    // The play icon, the title and the summary share one widget because the mask is given a single
    // widget to cover. The time rows and the counts stay outside it and remain readable.
    auto* titleBlock = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBlock);
    titleColumn->setContentsMargins(0, 2, 0, 2);
    titleColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // The icon is aligned to the top so that it stays beside the first line when the title wraps.
    if (thread.video) {
        auto* play = new GlyphIcon(appIcons::playCircleOutline, 20,
                                   [](const ColorScheme& scheme) { return scheme.primary; });
        play->setObjectName(QStringLiteral("user-home-thread-video"));
        titleRow->addWidget(play, 0, Qt::AlignTop);
    }
    m_title = new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 4);
    m_title->setObjectName(QStringLiteral("user-home-thread-title"));
    m_title->setWeight(QFont::Bold);
    m_title->setDisplayText(text::singleLine(thread.title));
    titleRow->addWidget(m_title, 1);
    titleColumn->addLayout(titleRow);
    // The summary is optional; without one no label is made, so no empty line or spacing is left
    // under the title.
    if (thread.summary) {
        auto* summary = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 3);
        summary->setObjectName(QStringLiteral("user-home-thread-summary"));
        summary->setDisplayText(*thread.summary);
        titleColumn->addWidget(summary);
    }
    m_mask = new ThreadTitleBlurMask(titleBlock, this);
    m_mask->setBorderRadius(10);
    m_mask->setRules(threadTitleMaskRules());
    // Both conditions must hold. Without a current puid isCurrentUserThread returns false, so
    // masking then applies to each thread if maskSpoilers is set.
    m_mask->setEnabledMask(maskSpoilers && !isCurrentUserThread(currentPuid, thread.puid));
    // The mask gets the title as it came, while the label shows the single-line form, so the rules
    // judge the unchanged text.
    m_mask->setTitle(thread.title);
    column->addWidget(m_mask);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(14);
    if (thread.isLock) {
        auto* lock = new GlyphIcon(
            appIcons::lock, 16, [](const ColorScheme& scheme) { return scheme.error; }, this);
        lock->setObjectName(QStringLiteral("user-home-thread-locked"));
        lock->setAccessibleName(QStringLiteral("已锁定"));
        stats->addWidget(lock);
    }
    // The stretch keeps the lock at the left edge and pushes the three counts to the right;
    // without a lock the counts stay in the same place.
    stats->addStretch(1);
    stats->addLayout(statItem(appIcons::eyeOutline, thread.visits,
                              QStringLiteral("user-home-thread-visits"), this));
    stats->addLayout(statItem(appIcons::thumbUpOutline, thread.lights,
                              QStringLiteral("user-home-thread-lights"), this));
    stats->addLayout(statItem(appIcons::chatOutline, thread.replies,
                              QStringLiteral("user-home-thread-replies"), this));
    column->addLayout(stats);
}

// An equal title returns early and touches no widget. The mask's enabled state is left alone
// because it depends on the owner of the thread, not on the title.
void UserHomeThreadCard::setTitle(const QString& title)
{
    if (title == m_thread.title) {
        return;
    }
    m_thread.title = title;
    setAccessibleName(text::singleLine(title));
    m_title->setDisplayText(text::singleLine(title));
    m_mask->setTitle(title);
}

bool UserHomeThreadCard::isCurrentUserThread(const std::optional<QString>& currentPuid, qint64 puid)
{
    if (!currentPuid) {
        return false;
    }
    const QString trimmed = text::trimmed(*currentPuid);
    // Compares text, so nothing has to be parsed: " 123 " matches 123 after trimming, but "0123"
    // does not, since QString::number writes no leading zero.
    return !trimmed.isEmpty() && trimmed == QString::number(puid);
}

QString UserHomeThreadCard::timeText(const QDateTime& time)
{
    // For an invalid time the row keeps its caption with nothing after it.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}
