#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QList>
#include <QWidget>

// One segment of a segmented button: an icon and a one-line label that fades out when too long.
// The outer ends of the row are round, the edges between segments straight.
class SegmentedButtonSegment final : public HoverButton {
    Q_OBJECT

public:
    SegmentedButtonSegment(const QString& label, appIcons::Glyph icon, QWidget* parent = nullptr);

    void setEnds(bool roundLeft, bool roundRight);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_icon;
    bool m_roundLeft = true;
    bool m_roundRight = true;
};

// A Material segmented button with exactly one segment selected. Choosing another segment only
// asks for it (segmentChosen); the owner selects it with setSelectedIndex(). A tap on the
// selected segment changes nothing.
class SegmentedButton final : public QWidget {
    Q_OBJECT

public:
    static constexpr int segmentHeight = 40;

    explicit SegmentedButton(QWidget* parent = nullptr);

    // Adds a segment at the end, keyed by its object name; answers its index. The first one
    // added is selected.
    int addSegment(const QString& objectName, const QString& label, appIcons::Glyph icon);
    int count() const { return int(m_segments.size()); }
    SegmentedButtonSegment* segment(int index) const { return m_segments.value(index); }

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Another segment than the selected one was chosen.
    void segmentChosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSegments();

    QList<SegmentedButtonSegment*> m_segments;
    int m_selected = -1;
};
