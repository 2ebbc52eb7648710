#pragma once

#include <QWidget>

// The flat outlined card with rounded corners that holds every state of a poll view.
class VoteCardShell final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 14;

    // Takes the child over.
    explicit VoteCardShell(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
};
