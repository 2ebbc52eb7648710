/*
 * Runs the shared local-file pick with an image filter and packs the chosen path, display name and
 * size into the composer's image record. The video picker goes through the same helper, so a
 * change there affects both.
 */
#include "services/composer/device_composer_image_picker_service.h"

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
    auto picking = pickedLocalFile::pick(m_picker, imageFilter());
    const std::optional<pickedLocalFile::Chosen> chosen = co_await std::move(picking);
    // A pick without a file ends as none, while an exception from it passes straight to the
    // caller.
    if (!chosen) {
        co_return std::nullopt;
    }
    const QString& path = chosen->path;
    co_return PickedComposerImage{path, pickedLocalFile::displayName(path), chosen->size};
}
