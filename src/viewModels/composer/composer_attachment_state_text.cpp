/*
 * Turns an attachment's upload state into its label, working out a percentage only while
 * uploading.
 */
#include "viewModels/composer/composer_attachment_state_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

int composerUploadPercent(double progress)
{
    // Halves go up for positive values: a progress of 0.125 gives 12.5 and then 13.
    const double percent = std::round(progress * 100.0);
    // The test follows the multiplication, so a finite progress large enough to overflow is caught
    // along with NaN.
    if (!std::isfinite(percent)) {
        return 0;
    }
    // Within int, so the conversion is defined for any progress the record may carry.
    constexpr double kLimit = double(std::numeric_limits<int>::max());
    return int(std::clamp(percent, -kLimit, kLimit));
}

QString composerAttachmentStateText(const ComposerAttachment& attachment)
{
    switch (attachment.uploadState) {
    case ComposerUploadState::pending:
        return QStringLiteral("待处理");
    case ComposerUploadState::uploading:
        return QStringLiteral("上传中 ") +
               QString::number(composerUploadPercent(attachment.progress)) + QLatin1Char('%');
    case ComposerUploadState::uploaded:
        return QStringLiteral("已就绪");
    case ComposerUploadState::failed:
        return QStringLiteral("失败");
    }
    // Reached when the state matches no case above.
    return QString();
}
