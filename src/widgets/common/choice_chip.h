#pragma once

#include "widgets/common/hover_button.h"

// A Material 3 filter/choice chip: outlined when off, tonal with a check mark when on.
class ChoiceChip final : public HoverButton {
    Q_OBJECT

public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
};
