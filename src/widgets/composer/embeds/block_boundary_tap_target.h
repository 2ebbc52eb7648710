#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// A thin strip above or below a block embed, full width and 6 pixels high, that puts the caret
// next to the embed when tapped. The strip carries its zone key; the tap detector inside it, a
// child filling it, carries the tap key.
class BlockBoundaryTapTarget final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 6;

    BlockBoundaryTapTarget(std::function<void()> onTap, QWidget* parent = nullptr);

    void setKeys(const QString& zoneKey, const QString& tapKey);
    QWidget* tapDetector() const { return m_detector; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_detector;
};
