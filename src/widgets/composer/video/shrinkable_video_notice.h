#pragma once

#include <QWidget>

// The frame of a shrunk video preview: a rounded, bordered box whose top holds the shrunk
// video (laid over it by the owner) and whose bottom strip shows two outward arrows and
// "点按展开预览" in the primary colour. It takes no input: the owner handles the tap.
//
// Object name: "composer-video-shrunk-notice".
class ShrinkableVideoNotice final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStripHeight = 32;
    static inline const QString hintText = QStringLiteral("点按展开预览");

    explicit ShrinkableVideoNotice(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
