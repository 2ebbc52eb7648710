#pragma once

#include <QWidget>

class CircularSpinner;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The writing row under a conversation: a picture button, a field of one to four lines in
// which Enter breaks the line (only the button sends) and the send button. While a send runs
// everything is disabled and the button of that send shows a spinner; the send button needs a
// draft that is not blank. It sends nothing itself: the buttons leave as signals.
class PrivateMessageComposerBar final : public QWidget {
    Q_OBJECT

public:
    explicit PrivateMessageComposerBar(QWidget* parent = nullptr);

    void setSending(bool sendingText, bool sendingImage);
    QString draft() const;
    void clearDraft();
    void focusField();

    QPlainTextEdit* field() const { return m_field; }
    QToolButton* imageButton() const { return m_image; }
    QPushButton* sendButton() const { return m_send; }

Q_SIGNALS:
    void draftChanged();
    void sendTextRequested();
    void sendImageRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButtons();
    void fitFieldHeight();

    QToolButton* m_image;
    CircularSpinner* m_imageSpinner;
    QPlainTextEdit* m_field;
    QPushButton* m_send;
    CircularSpinner* m_sendSpinner;
    bool m_sendingText = false;
    bool m_sendingImage = false;
};

// Where the composer would be when nothing can be sent: why.
class PrivateMessageComposerUnavailableBanner final : public QWidget {
    Q_OBJECT

public:
    explicit PrivateMessageComposerUnavailableBanner(const QString& message,
                                                     QWidget* parent = nullptr);

    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
};
