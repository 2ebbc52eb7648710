#pragma once

#include <QString>
#include <QWidget>

// A short status on a small pill, in the tertiary container colours; compact on a card's
// corner, larger on a page of its own.
class MeFeatureStatusChip final : public QWidget {
    Q_OBJECT

public:
    MeFeatureStatusChip(const QString& label, bool compact, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
    bool m_compact;
};
