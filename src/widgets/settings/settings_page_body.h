#pragma once

#include <QScrollArea>

class QVBoxLayout;
class ScrollContentSizer;

// The scrolling column of a settings screen: 16 from the sides (a column at most 960 wide on a
// wide window), 12 from the top and 24 from the bottom, 16 between its parts.
class SettingsPageBody final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 960;

    explicit SettingsPageBody(QWidget* parent = nullptr);

    void addPart(QWidget* part);
    QWidget* content() const { return m_content; }

private:
    void relayout();

    QWidget* m_content;
    QVBoxLayout* m_column;
    ScrollContentSizer* m_sizer;
};
