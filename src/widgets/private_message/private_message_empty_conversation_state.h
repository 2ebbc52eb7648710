#pragma once

#include <QWidget>

// A conversation without messages: what it is and that pulling down reloads it.
class PrivateMessageEmptyConversationState final : public QWidget {
    Q_OBJECT

public:
    explicit PrivateMessageEmptyConversationState(QWidget* parent = nullptr);

    void setSystem(bool isSystem);
    QString title() const;

private:
    class StatePanel* m_panel;
};
