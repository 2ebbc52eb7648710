#pragma once

#include "models/composer/composer_attachment.h"

#include <QString>

// The upload state of an attachment as its row in the attachment panel words it: "待处理",
// "上传中 " with the progress in whole percent (halves rounded away from zero) and "%",
// "已就绪" or "失败".
QString composerAttachmentStateText(const ComposerAttachment& attachment);

// The progress (0 to 1) in whole percent, halves rounded away from zero; a progress that is
// not a finite number counts as 0.
int composerUploadPercent(double progress);
