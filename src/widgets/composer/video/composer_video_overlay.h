#pragma once

#include <QWidget>

// The play sign over a video preview: a shade from 8 % black at the top to 42 % at the bottom
// and, in the centre, a disc of 46 % black with a white play arrow of 30. It takes no input.
//
// Object name: "composer-video-overlay".
class ComposerVideoOverlay final : public QWidget {
    Q_OBJECT

public:
    explicit ComposerVideoOverlay(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
