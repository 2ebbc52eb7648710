/*
 * Builds locate results and converts their resolution types to and from names. The static
 * factories all go through make, each fixing the type, the message and whether a page is present,
 * so callers supply only the page and the probe counts. Both name conversions search one table,
 * which keeps them inverse to each other. shouldNavigate then tells from the page and type whether
 * there is something to open.
 */
#include "models/thread/reply_page_locate_result.h"

#include <array>

namespace {

// A new enumerator needs an entry here and a larger array size. Without the entry its name would
// come out as "exact" and be read back as exact.
constexpr std::array<std::pair<ReplyPageResolutionType, const char*>, 6> kNames = {{
    {ReplyPageResolutionType::exact, "exact"},
    {ReplyPageResolutionType::bracket, "bracket"},
    {ReplyPageResolutionType::tailLastPage, "tailLastPage"},
    {ReplyPageResolutionType::errorOutOfLowBound, "errorOutOfLowBound"},
    {ReplyPageResolutionType::fallbackPage1, "fallbackPage1"},
    {ReplyPageResolutionType::canceled, "canceled"},
}};

// probeBudget comes before probesUsed, as in the factories, though the struct declares them the
// other way round. Both are int, so a swap would compile unnoticed.
ReplyPageLocateResult make(std::optional<int> page, ReplyPageResolutionType type,
                           std::optional<QString> message, int probeBudget, int probesUsed)
{
    ReplyPageLocateResult result;
    result.resolvedPage = page;
    result.resolutionType = type;
    result.message = std::move(message);
    result.probesUsed = probesUsed;
    result.probeBudget = probeBudget;
    return result;
}

} // namespace

QString replyPageResolutionTypeName(ReplyPageResolutionType type)
{
    for (const auto& [value, name] : kNames) {
        if (value == type) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("exact");
}

QString replyPageResolutionTypeText(ReplyPageResolutionType type)
{
    return QStringLiteral("ReplyPageResolutionType.") + replyPageResolutionTypeName(type);
}

// The comparison is case-sensitive: "bracket" gives bracket, but "Bracket" falls through to exact.
ReplyPageResolutionType replyPageResolutionTypeFromName(const QString& name)
{
    for (const auto& [value, text] : kNames) {
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return ReplyPageResolutionType::exact;
}

ReplyPageLocateResult ReplyPageLocateResult::exact(int page, int probeBudget, int probesUsed)
{
    return make(page, ReplyPageResolutionType::exact, std::nullopt, probeBudget, probesUsed);
}

// Carries a message and a page at once, so shouldNavigate is still true for it.
ReplyPageLocateResult ReplyPageLocateResult::bracket(int page, int probeBudget, int probesUsed)
{
    return make(page, ReplyPageResolutionType::bracket, bracketMessage, probeBudget, probesUsed);
}

ReplyPageLocateResult ReplyPageLocateResult::tailLastPage(int page, int probeBudget, int probesUsed)
{
    return make(page, ReplyPageResolutionType::tailLastPage, std::nullopt, probeBudget, probesUsed);
}

ReplyPageLocateResult ReplyPageLocateResult::errorOutOfLowBound(int probeBudget, int probesUsed)
{
    return make(std::nullopt, ReplyPageResolutionType::errorOutOfLowBound, outOfLowBoundMessage,
                probeBudget, probesUsed);
}

// Page 1 is a real page here, so this result navigates, unlike a default-constructed one, which
// has the same type but no page.
ReplyPageLocateResult ReplyPageLocateResult::fallbackPage1(int probeBudget, int probesUsed)
{
    return make(1, ReplyPageResolutionType::fallbackPage1, std::nullopt, probeBudget, probesUsed);
}

ReplyPageLocateResult ReplyPageLocateResult::canceled(int probeBudget, int probesUsed)
{
    return make(std::nullopt, ReplyPageResolutionType::canceled, std::nullopt, probeBudget,
                probesUsed);
}

bool ReplyPageLocateResult::shouldNavigate() const
{
    // The factories already leave the page empty for these two types; the type tests cover results
    // whose public fields were set directly.
    return resolvedPage.has_value() && resolutionType != ReplyPageResolutionType::canceled &&
           resolutionType != ReplyPageResolutionType::errorOutOfLowBound;
}
