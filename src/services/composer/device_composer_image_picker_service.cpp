#include "services/composer/device_composer_image_picker_service.h"

#include "platform/composer_local_files.h"
#include "services/composer/picked_local_file.h"

FilePickerFilter DeviceComposerImagePickerService::imageFilter()
{
    return {QStringLiteral("Images"),
            {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
             QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("gif"),
             QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("apng")}};
}

DeviceComposerImagePickerService::DeviceComposerImagePickerService(FilePicker& picker)
    : m_picker(picker)
{}

QCoro::Task<std::optional<PickedComposerImage>> DeviceComposerImagePickerService::pickImage()
{
    // Each task is made before its wait: temporaries inside a co_await expression are not safe.
    auto picking = m_picker.pickFile(imageFilter());
    const std::optional<QString> path = co_await std::move(picking);
    if (!path) {
        co_return std::nullopt;
    }
    composerLocalFiles().rememberPicked(*path);
    auto reading = pickedLocalFile::readSize(*path);
    const std::optional<qint64> size = co_await std::move(reading);
    co_return PickedComposerImage{*path, pickedLocalFile::displayName(*path), size};
}
