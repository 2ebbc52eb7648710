#pragma once

#include <QLabel>

// The composer's status line: wrapped text in a rounded, tinted box.
class ComposeStatusBox final : public QLabel {
    Q_OBJECT

public:
    explicit ComposeStatusBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
