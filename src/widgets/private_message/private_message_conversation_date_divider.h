#pragma once

#include <QDate>
#include <QWidget>

// A line, the day as "yyyy-MM-dd", a line.
class PrivateMessageConversationDateDivider final : public QWidget {
    Q_OBJECT

public:
    explicit PrivateMessageConversationDateDivider(QDate day, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
