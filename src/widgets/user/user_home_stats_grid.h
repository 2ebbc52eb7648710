#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The four statistics tiles in a grid whose column count follows its width.
class UserHomeStatsGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileHeight = 64;

    static constexpr int fourColumnsFrom = 640;
    static constexpr int gap = 10;

    explicit UserHomeStatsGrid(QWidget* parent = nullptr);
    // 4 from fourColumnsFrom wide, else 2.
    static int columnsFor(int width);
    // (width - (columns - 1) × gap) / columns.
    static double tileWidthFor(int width);
    void addTile(const QString& number, const QString& label, const QString& name);

    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> m_tiles;
};
