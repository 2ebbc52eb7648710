#pragma once

#include "widgets/common/app_dialog.h"

// Asks once whether the program's version may be reported. Only its two buttons and Esc
// close it; a click beside it does not.
class FirstLaunchConsentDialog final : public AppDialog {
    Q_OBJECT

public:
    explicit FirstLaunchConsentDialog(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
