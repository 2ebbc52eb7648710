#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;
class TonalIconButton;

// The top bar of a page: an optional back button, the title and room for actions at the end.
class PageAppBar final : public QWidget {
    Q_OBJECT

public:
    explicit PageAppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setBackVisible(bool visible);
    TonalIconButton* backButton() const { return m_backButton; }
    // Adds a widget at the end of the bar.
    void addAction(QWidget* action);

    QSize sizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFonts();

    TonalIconButton* m_backButton;
    QLabel* m_title;
    QHBoxLayout* m_layout;
};
