#include "viewModels/message/private_message_detail_view_model_factory.h"

#include "auth/auth_session_manager.h"
#include "network/app_http_client.h"
#include "platform/file_picker.h"
#include "services/composer/composer_image_picker_service.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/device_composer_image_picker_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_send_service.h"
#include "utils/app_context.h"

namespace {

// Without a picker of any kind, a pick is cancelled.
class NoImagePicker final : public ComposerImagePickerService {
public:
    QCoro::Task<std::optional<PickedComposerImage>> pickImage() override { co_return std::nullopt; }
};

std::shared_ptr<ComposerImagePickerService> imagePicker(AppContext& context)
{
    // The context's objects live as long as the program.
    if (auto* picker = context.tryRead<ComposerImagePickerService>()) {
        return std::shared_ptr<ComposerImagePickerService>(picker, [](auto*) {});
    }
    if (auto* files = context.tryRead<FilePicker>()) {
        return std::make_shared<DeviceComposerImagePickerService>(*files);
    }
    return std::make_shared<NoImagePicker>();
}

} // namespace

std::unique_ptr<PrivateMessageDetailViewModel>
buildPrivateMessageDetailViewModel(AppContext& context, qint64 puid)
{
    AppHttpClient* client = context.tryRead<AppHttpClient>();
    AuthSessionManager* session = context.tryRead<AuthSessionManager>();
    std::shared_ptr<PrivateMessageSendService> send;
    if (client) {
        send = std::make_shared<PrivateMessageSendService>(*client);
    }
    std::shared_ptr<ComposerImageUploadService> upload;
    if (client && session) {
        upload = std::make_shared<VizuComposerImageUploadService>(*session, *client);
    }
    return std::make_unique<PrivateMessageDetailViewModel>(
        context.read<PrivateMessageDetailService>(), std::move(send), std::move(upload),
        imagePicker(context), puid);
}
