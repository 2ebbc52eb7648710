#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The top bar's one-line search field: the floating label "搜索", the hint "输入关键词", a search
// icon before the text and a close button after it.
class TopBarSearchField final : public QWidget {
    Q_OBJECT

public:
    explicit TopBarSearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* closeButton() const { return m_close; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void collapseRequested();
    void submitted(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStyle();

    QLineEdit* m_edit;
    QToolButton* m_close;
};
