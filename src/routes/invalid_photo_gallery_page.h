#pragma once

#include "widgets/common/page_scaffold.h"

// Shown by the gallery route when it was opened without images it can show.
class InvalidPhotoGalleryPage final : public PageScaffold {
    Q_OBJECT

public:
    explicit InvalidPhotoGalleryPage(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
