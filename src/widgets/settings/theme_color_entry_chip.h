#pragma once

#include <QColor>
#include <QWidget>

// The current theme colour at the end of its settings row: a pill of the colour, at most 124
// wide, with a 14 px dot, the name (one line, elided) and a check mark, in white on a dark
// colour and near-black on a light one.
class ThemeColorEntryChip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 124;

    explicit ThemeColorEntryChip(QWidget* parent = nullptr);

    void setColor(const QString& label, const QColor& color);
    QString label() const { return m_label; }
    QColor color() const { return m_color; }
    QColor contentColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_color;
};
