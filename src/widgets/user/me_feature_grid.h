#pragma once

#include "widgets/user/me_feature_card.h"

#include <QList>
#include <QWidget>

class FlowLayout;

// The entries of one section of the "me" page, wrapped in rows 12 apart. The number of columns
// follows the width W and the number of entries n: one for a single entry; 3 for three entries
// and 4 for four or more from W = 760; otherwise 2 from W = 250, else 1. Columns share the
// width less the gaps; a single entry is 220 wide from W = 420.
class MeFeatureGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 12;

    explicit MeFeatureGrid(QWidget* parent = nullptr);

    // Cards whose id stays are kept and brought up to date.
    void setItems(const QList<MeFeatureItemData>& items);
    const QList<MeFeatureCard*>& cards() const { return m_cards; }

    static int columns(qsizetype items, int width);
    static int itemWidth(qsizetype items, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void itemTapped(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidths(int width);

    FlowLayout* m_layout;
    QList<MeFeatureCard*> m_cards;
};
