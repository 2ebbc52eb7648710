#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row and wraps them onto further rows when the width runs out. An
// item wider than the row is narrowed to it.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalGap = 12, int verticalGap = 12);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    // Items of a row centred on the row's height instead of sharing its top.
    void setCentersRows(bool centers) { m_centersRows = centers; }
    // Rows as even as the row count allows, so that no item is left alone on the last row:
    // items wrap at the narrowest width that needs no more rows than the full one.
    void setBalancesRows(bool balances) { m_balancesRows = balances; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    // How many rows the items take when they wrap at this width.
    int rowsAt(int width) const;
    // The width the items wrap at within an area this wide.
    int wrapWidth(int areaWidth) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalGap;
    int m_verticalGap;
    bool m_centersRows = false;
    bool m_balancesRows = false;
};
