#pragma once

#include <QWidget>

class QLineEdit;

// A Material 3 outlined text field: a rounded outline with its label in a notch of the top
// edge and an optional prefix before the text.
class OutlinedTextField final : public QWidget {
    Q_OBJECT

public:
    OutlinedTextField(const QString& label, const QString& prefix, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int prefixWidth() const;

    QString m_label;
    QString m_prefix;
    QLineEdit* m_edit = nullptr;
};
