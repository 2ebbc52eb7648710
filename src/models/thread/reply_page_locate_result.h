#pragma once

#include <QString>

#include <optional>

// How the reply page locator answered. The stored and traced form is the value's name.
enum class ReplyPageResolutionType {
    exact,
    bracket,
    tailLastPage,
    errorOutOfLowBound,
    fallbackPage1,
    canceled,
};

QString replyPageResolutionTypeName(ReplyPageResolutionType type);
// "ReplyPageResolutionType." followed by the name.
QString replyPageResolutionTypeText(ReplyPageResolutionType type);
// The value with that name; an unknown name gives exact.
ReplyPageResolutionType replyPageResolutionTypeFromName(const QString& name);

// The answer of the reply page locator: the page that holds the reply, or why there is none.
struct ReplyPageLocateResult {
    static inline const QString bracketMessage = QStringLiteral("目标楼层无法显示");
    static inline const QString outOfLowBoundMessage =
        QStringLiteral("目标回复早于当前帖子第一页可见范围，无法跳转。");

    std::optional<int> resolvedPage;
    ReplyPageResolutionType resolutionType = ReplyPageResolutionType::fallbackPage1;
    std::optional<QString> message;
    // Counted probes spent.
    int probesUsed = 0;
    // The normalised budget.
    int probeBudget = 0;

    static ReplyPageLocateResult exact(int page, int probeBudget, int probesUsed);
    static ReplyPageLocateResult bracket(int page, int probeBudget, int probesUsed);
    static ReplyPageLocateResult tailLastPage(int page, int probeBudget, int probesUsed);
    static ReplyPageLocateResult errorOutOfLowBound(int probeBudget, int probesUsed);
    static ReplyPageLocateResult fallbackPage1(int probeBudget, int probesUsed);
    static ReplyPageLocateResult canceled(int probeBudget, int probesUsed);

    // A page to open: present, and the answer is neither cancelled nor before page 1.
    bool shouldNavigate() const;

    friend bool operator==(const ReplyPageLocateResult&, const ReplyPageLocateResult&) = default;
};
