/*
 * Turns catalogue JSON into categories of emotion pictures, going from the text in decode down
 * through one fromJson per level. Unusable entries are dropped on the way: emotions without an
 * address first, then categories left without emotions. A catalogue with nothing left is an error
 * rather than an empty result. Each step of decode that fails raises
 * ComposerEmotionCatalogException, so its callers have one type to catch.
 */
#include "models/composer/composer_emotion_catalog.h"

#include "utils/text_rules.h"

namespace {

// A present value as trimmed text (other kinds in their plain text form); none when missing,
// null or blank.
std::optional<QString> textOf(const Json& object, const char* key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    return text::trimOrAbsent(json::textForm(value));
}

} // namespace

ComposerEmotion ComposerEmotion::fromJson(const Json& object)
{
    ComposerEmotion emotion;
    // The address is read first because it decides whether the emotion counts. The empty url of
    // the returned default is what the category reader tests to drop it.
    const std::optional<QString> url = textOf(object, "url");
    if (!url) {
        return emotion;
    }
    emotion.id = textOf(object, "id");
    emotion.title = textOf(object, "title").value_or(QStringLiteral("未命名表情"));
    emotion.url = *url;
    return emotion;
}

ComposerEmotionCategory ComposerEmotionCategory::fromJson(const Json& object)
{
    ComposerEmotionCategory category;
    category.storedLabel = textOf(object, "category").value_or(QString());
    const Json& emotions = json::member(object, "emotions");
    // A missing or wrongly typed list is no error at this level; the category stays empty and the
    // catalogue leaves it out.
    if (!emotions.is_array()) {
        return category;
    }
    for (const Json& entry : emotions) {
        if (!entry.is_object()) {
            continue;
        }
        ComposerEmotion emotion = ComposerEmotion::fromJson(entry);
        if (!emotion.url.isEmpty()) {
            category.emotions.append(std::move(emotion));
        }
    }
    return category;
}

QString ComposerEmotionCategory::label() const
{
    // Trimmed again because storedLabel is a public field that can be filled without fromJson.
    const QString trimmed = text::trimmed(storedLabel);
    return trimmed.isEmpty() ? QStringLiteral("未命名分类") : trimmed;
}

std::optional<QString> ComposerEmotionCategory::thumbnailUrl() const
{
    if (emotions.isEmpty()) {
        return std::nullopt;
    }
    // The first picture stands for the category; first() needs a list that is not empty, hence the
    // check above.
    return emotions.first().url;
}

ComposerEmotionCatalog ComposerEmotionCatalog::fromJson(const Json& object)
{
    const Json& categories = json::member(object, "categories");
    if (!categories.is_array()) {
        throw ComposerEmotionCatalogException(QStringLiteral("表情配置缺少 categories 列表。"));
    }
    ComposerEmotionCatalog catalog;
    for (const Json& entry : categories) {
        if (!entry.is_object()) {
            continue;
        }
        ComposerEmotionCategory category = ComposerEmotionCategory::fromJson(entry);
        // Given a number, a category whose emotions all lack an address, and a category with one
        // usable picture, only the last is kept.
        if (!category.emotions.isEmpty()) {
            catalog.categories.append(std::move(category));
        }
    }
    if (catalog.categories.isEmpty()) {
        throw ComposerEmotionCatalogException(QStringLiteral("表情配置中没有可用的分类或表情。"));
    }
    return catalog;
}

ComposerEmotionCatalog ComposerEmotionCatalog::decode(QByteArrayView utf8)
{
    const Json root = json::tryParse(utf8);
    // A failed parse shows up as a discarded value, so this test comes before the value is used as
    // JSON.
    if (root.is_discarded()) {
        throw ComposerEmotionCatalogException(QStringLiteral("表情配置不是合法的 JSON。"));
    }
    if (!root.is_object()) {
        throw ComposerEmotionCatalogException(QStringLiteral("表情配置根节点必须是对象。"));
    }
    try {
        return fromJson(root);
    } catch (const ComposerEmotionCatalogException&) {
        // Passed on unchanged to keep its specific message, which the general handler below would
        // replace.
        throw;
    } catch (...) {
        throw ComposerEmotionCatalogException(QStringLiteral("表情配置解析失败。"));
    }
}
