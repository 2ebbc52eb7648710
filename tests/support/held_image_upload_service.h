#pragma once

#include "services/composer/composer_image_upload_service.h"
#include "support/held_composer_media.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <utility>

// An image upload whose calls wait until the test answers them, also after the caller has gone.
class HeldImageUploadService final : public ComposerImageUploadService {
public:
    struct Upload {
        ComposerAttachment attachment;
        std::shared_ptr<HeldComposerCall<ComposerAttachment>> call;
    };

    QList<Upload> uploads;

    QCoro::Task<ComposerAttachment> uploadImage(ComposerAttachment attachment) override
    {
        auto call = std::make_shared<HeldComposerCall<ComposerAttachment>>();
        uploads.append({std::move(attachment), call});
        return call->result(call);
    }

    // Answers the last upload with its attachment at the address. The caller may start the next
    // upload before this returns.
    void succeed(const QString& remoteUrl)
    {
        ComposerAttachment uploaded = uploads.last().attachment;
        uploaded.remoteUrl = remoteUrl;
        const auto call = uploads.last().call;
        call->answer(std::move(uploaded));
    }
    void fail(std::exception_ptr error)
    {
        const auto call = uploads.last().call;
        call->fail(std::move(error));
    }
};
