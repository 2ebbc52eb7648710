#pragma once

#include <QWidget>

class ClampedLabel;
class QPushButton;

// The banner over the replies while the author filter is on: "当前仅看：" and whose posts
// are shown, and "查看全部", which asks to clear the filter.
class ThreadAuthorFilterBanner final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadAuthorFilterBanner(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString text() const;
    QPushButton* clearButton() const { return m_clear; }

Q_SIGNALS:
    void clearRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClampedLabel* m_text;
    QPushButton* m_clear;
};
