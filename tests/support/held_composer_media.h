#pragma once

#include "services/composer/composer_image_picker_service.h"
#include "services/composer/thread_video_upload_service.h"

#include <QList>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// One call of a held composer service: it waits until the test answers it, also after the
// caller has gone.
template <typename T>
struct HeldComposerCall {
    bool answered = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void answer(T result)
    {
        value = std::move(result);
        resume();
    }
    void fail(std::exception_ptr failure)
    {
        error = std::move(failure);
        resume();
    }
    void resume()
    {
        answered = true;
        if (waiter) {
            std::exchange(waiter, {}).resume();
        }
    }

    struct Wait {
        HeldComposerCall* call;
        bool await_ready() const noexcept { return call->answered; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const noexcept {}
    };

    QCoro::Task<T> result(std::shared_ptr<HeldComposerCall> self)
    {
        co_await Wait{self.get()};
        if (self->error) {
            std::rethrow_exception(self->error);
        }
        co_return *self->value;
    }
};

// An image picker whose picks wait until the test answers them.
class HeldImagePicker final : public ComposerImagePickerService {
public:
    using Call = HeldComposerCall<std::optional<PickedComposerImage>>;

    QList<std::shared_ptr<Call>> calls;

    QCoro::Task<std::optional<PickedComposerImage>> pickImage() override
    {
        auto call = std::make_shared<Call>();
        calls.append(call);
        return call->result(call);
    }

    void pick(const QString& path, const QString& name, std::optional<qint64> bytes = {})
    {
        calls.last()->answer(PickedComposerImage{path, name, bytes});
    }
    void cancel() { calls.last()->answer(std::nullopt); }
    void failPick()
    {
        calls.last()->fail(std::make_exception_ptr(std::runtime_error("no picker")));
    }
};

// A video upload whose calls wait until the test answers them.
class HeldVideoUploadService final : public ThreadVideoUploadService {
public:
    struct Upload {
        ComposerAttachment attachment;
        std::shared_ptr<HeldComposerCall<ComposerAttachment>> call;
    };

    QList<Upload> uploads;
    // With holdPicks, each pick waits in picks until the test answers it; else it answers the
    // attachment as it is.
    bool holdPicks = false;
    QList<Upload> picks;

    QCoro::Task<ComposerAttachment> pickVideo(ComposerAttachment attachment) override
    {
        if (!holdPicks) {
            return ThreadVideoUploadService::pickVideo(std::move(attachment));
        }
        auto call = std::make_shared<HeldComposerCall<ComposerAttachment>>();
        picks.append({attachment, call});
        return call->result(call);
    }
    QCoro::Task<ComposerAttachment> uploadVideo(ComposerAttachment attachment) override
    {
        auto call = std::make_shared<HeldComposerCall<ComposerAttachment>>();
        uploads.append({attachment, call});
        return call->result(call);
    }
    void cancelUpload(const QString&) override {}

    // Answers the last upload with its attachment uploaded to the stand-by addresses.
    void succeed()
    {
        const Upload& upload = uploads.last();
        upload.call->answer(StubThreadVideoUploadService::uploadedPlaceholder(upload.attachment));
    }
    void answer(ComposerAttachment attachment)
    {
        uploads.last().call->answer(std::move(attachment));
    }
    void fail(std::exception_ptr error) { uploads.last().call->fail(std::move(error)); }
};
