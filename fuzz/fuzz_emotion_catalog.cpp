// Emotion catalogue text, from a chosen file or a download: it reads as a whole catalogue or
// fails with ComposerEmotionCatalogException carrying a known sentence, never anything else;
// every catalogue read holds a category with an emotion, and every emotion an address. The
// download's check agrees with the reader.
#include "fuzz_support.h"

#include "models/composer/composer_emotion_catalog.h"
#include "services/composer/emotion_config_update_service.h"

#include <QSet>

namespace {

constexpr const char* kTarget = "fuzz_emotion_catalog";

const QSet<QString>& knownSentences()
{
    static const QSet<QString> sentences{
        QStringLiteral("表情配置不是合法的 JSON。"), QStringLiteral("表情配置根节点必须是对象。"),
        QStringLiteral("表情配置缺少 categories 列表。"),
        QStringLiteral("表情配置中没有可用的分类或表情。"), QStringLiteral("表情配置解析失败。")};
    return sentences;
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray text = fuzz::bytes(data, size);
    bool readable = true;
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        try {
            const ComposerEmotionCatalog catalog = ComposerEmotionCatalog::decode(text);
            if (catalog.categories.isEmpty()) {
                fuzz::fail(kTarget, QStringLiteral("a catalogue without categories was read"));
            }
            for (const ComposerEmotionCategory& category : catalog.categories) {
                if (category.emotions.isEmpty() || category.label().isEmpty()) {
                    fuzz::fail(kTarget, QStringLiteral("an empty or unnamed category was read"));
                }
                for (const ComposerEmotion& emotion : category.emotions) {
                    if (emotion.url.trimmed().isEmpty() || emotion.title.isEmpty()) {
                        fuzz::fail(kTarget, QStringLiteral("an emotion without address was read"));
                    }
                }
            }
        } catch (const ComposerEmotionCatalogException& failure) {
            readable = false;
            if (!knownSentences().contains(failure.message())) {
                fuzz::fail(kTarget, QStringLiteral("unknown failure: ") + failure.message());
            }
        }
    }
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    try {
        EmotionConfigUpdateService::validateConfig(text);
        if (!readable) {
            fuzz::fail(kTarget, QStringLiteral("the download accepted what the reader refused"));
        }
    } catch (const EmotionConfigUpdateException& failure) {
        if (!knownSentences().contains(failure.message())) {
            fuzz::fail(kTarget, QStringLiteral("unknown download failure: ") + failure.message());
        }
    }
    return 0;
}
