#pragma once

#include <QString>
#include <QWidget>

// A quiet label between two faint lines, separating parts of a list.
class WeakSectionDivider final : public QWidget {
    Q_OBJECT

public:
    explicit WeakSectionDivider(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
};
