#pragma once

#include "widgets/common/hover_button.h"

// A Material switch: a track with a thumb that sits right and fills with the primary colour
// when on. It is a checkable button.
class SettingsSwitch final : public HoverButton {
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
