#pragma once

#include "models/mention/mention_light.h"
#include "widgets/mention/mention_card_parts.h"

class AppSettingsViewModel;
class ImageLoader;
class MentionExpandableHtmlSection;
class MentionExpandableTextSection;

// One light item: who lit the reply (up to three avatars and their names), when, why the reply
// cannot be seen, how many lit it, the reply's text, its quote and the thread. A tap anywhere
// else than on the quote's controls emits tapped(); link taps in the quote leave as signals.
class MentionLightCard final : public MentionCardShell {
    Q_OBJECT

public:
    static constexpr int kAvatarSize = 36;
    static constexpr int kMaxAvatars = 3;

    MentionLightCard(const MentionLight& light, ImageLoader* loader, AppSettingsViewModel* settings,
                     QWidget* parent = nullptr);

    const MentionLight& light() const { return m_light; }
    int avatarCount() const { return m_avatarCount; }
    MentionExpandableTextSection* content() const { return m_content; }
    MentionExpandableHtmlSection* quote() const { return m_quote; }

Q_SIGNALS:
    void linkTapped(const QString& href);

private:
    MentionLight m_light;
    int m_avatarCount = 0;
    MentionExpandableTextSection* m_content;
    MentionExpandableHtmlSection* m_quote = nullptr;
};
