#pragma once

#include <QWidget>

class OutlinedTextField;
class QLineEdit;
class ThreadTitleSpoilerPrefix;

// The thread title field ("主贴标题", hint "输入标题"); while the spoiler flag is on, the spoiler
// chip stands at its leading edge and the text starts after it.
//
// Object names: the field "create_thread_title_field", the chip
// "create_thread_title_spoiler_prefix".
class ThreadTitleField final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadTitleField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const;
    void setSpoiler(bool spoiler);
    bool isSpoilerShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChip();

    OutlinedTextField* m_field;
    ThreadTitleSpoilerPrefix* m_chip;
};
