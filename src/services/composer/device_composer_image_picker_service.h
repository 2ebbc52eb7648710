#pragma once

#include "platform/file_picker.h"
#include "services/composer/composer_image_picker_service.h"

// Picks an image through the platform's open-file dialog, one file per pick. The path goes to
// the composer's record of picked files, so that a file on another machine may be opened later.
// The length is read after the pick; a length that cannot be read leaves the size none.
class DeviceComposerImagePickerService final : public ComposerImagePickerService {
public:
    // "Images": jpg, jpeg, png, bmp, webp, gif, tif, tiff and apng.
    static FilePickerFilter imageFilter();

    // The picker must outlive the service.
    explicit DeviceComposerImagePickerService(FilePicker& picker);

    QCoro::Task<std::optional<PickedComposerImage>> pickImage() override;

private:
    FilePicker& m_picker;
};
