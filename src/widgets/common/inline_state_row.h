#pragma once

#include "theme/app_icons.h"
#include "theme/button_variant.h"

#include <QString>
#include <QWidget>

class CircularSpinner;
class QBoxLayout;
class QLabel;
class QPushButton;

// A row inside a list or a card that tells how its loading goes: a spinner, with a text when
// one is given, while loading; after a failure a title, an optional message and a retry button
// ("重试" unless set otherwise); at the end of a list an optional quiet text; otherwise nothing
// but its margins.
//
// Centred, it is the footer of a list: one centred column, the failure in small error-coloured
// text over a text button. Leading, it fills a card: the spinner and its text side by side, the
// failure as an error icon with a bold title, the message under it and the button at the start.
//
// Callers give the parts their keys through the accessors.
class InlineStateRow : public QWidget {
    Q_OBJECT

public:
    enum class State { idle, loading, error, end };
    enum class Alignment { center, leading };

    explicit InlineStateRow(Alignment alignment = Alignment::center, QWidget* parent = nullptr);

    State state() const { return m_state; }
    Alignment alignment() const { return m_alignment; }

    void showIdle();
    void showLoading(const QString& text = {});
    void showError(const QString& title, const QString& message = {});
    // A blank text shows nothing but the margins.
    void showEnd(const QString& text = {});

    void setRetryText(const QString& text);
    void setRetryVariant(ButtonVariant variant);
    void setSpinnerDiameter(int diameter);

    CircularSpinner* spinner() const { return m_spinner; }
    // The loading and the end text.
    QLabel* textLabel() const { return m_text; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    void applyState();
    void applyStyle();

    Alignment m_alignment;
    State m_state = State::idle;
    CircularSpinner* m_spinner;
    QLabel* m_text;
    QLabel* m_icon = nullptr;
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_retry;
    QWidget* m_loadingRow;
    QWidget* m_errorBlock;
};
