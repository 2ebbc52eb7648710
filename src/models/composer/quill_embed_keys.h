#pragma once

#include <QLatin1StringView>

#include <array>

// The keys of the composer's own block embeds, in their fixed order: walks test them in this
// order and the HTML export builds its renderer map in this order. Every value is the JSON text
// of the embed's record, except the divider's, which is "hr".
namespace quill_embed_keys {

inline constexpr QLatin1StringView kDetails{"pelorand-details"};
inline constexpr QLatin1StringView kDice{"pelorand-dice"};
inline constexpr QLatin1StringView kCardLink{"pelorand-card-link"};
inline constexpr QLatin1StringView kImagePlaceholder{"pelorand-image-placeholder"};
inline constexpr QLatin1StringView kVideoPlaceholder{"pelorand-video-placeholder"};
inline constexpr QLatin1StringView kVotePlaceholder{"pelorand-vote-placeholder"};
inline constexpr QLatin1StringView kUnsupportedPlaceholder{"pelorand-unsupported-placeholder"};
inline constexpr QLatin1StringView kDivider{"divider"};

inline constexpr std::array<QLatin1StringView, 8> kBlockEmbedKeys{
    kDetails,
    kDice,
    kCardLink,
    kImagePlaceholder,
    kVideoPlaceholder,
    kVotePlaceholder,
    kUnsupportedPlaceholder,
    kDivider,
};

inline bool isBlockEmbedKey(QStringView key)
{
    for (const QLatin1StringView known : kBlockEmbedKeys) {
        if (key == known) {
            return true;
        }
    }
    return false;
}

} // namespace quill_embed_keys
