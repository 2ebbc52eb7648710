#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

class TonalIconButton;

// A full page for loading and error states: the content centred on the page, and a back
// button in the top start corner.
class FullscreenFeedbackScaffold final : public QWidget {
    Q_OBJECT

public:
    explicit FullscreenFeedbackScaffold(QWidget* content, QWidget* parent = nullptr,
                                        const QString& backTooltip = QStringLiteral("返回"),
                                        const QMargins& contentPadding = QMargins(24, 0, 24, 0));

    QWidget* content() const { return m_content; }
    TonalIconButton* backButton() const { return m_backButton; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
    TonalIconButton* m_backButton;
};
