#pragma once

#include <QWidget>

class QLabel;
class VoteButton;

// The confirm row of a poll that takes votes: how many options are chosen out of how many
// allowed, a hint, and the "确认投票" button. From 420 wide the text and the button stand
// side by side; narrower, the text stands above a button of full width.
class VoteActionBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideFromWidth = 420;

    explicit VoteActionBar(QWidget* parent = nullptr);

    // The summary and the hint as the poll model words them; the button takes clicks only when
    // canSubmit and not busy.
    void setState(const QString& summary, const QString& hint, bool busy, bool canSubmit);

    QString summaryText() const;
    QString hintText() const;
    VoteButton* submitButton() const { return m_button; }
    bool isWide() const { return width() >= kWideFromWidth; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the parts for this width (when apply) and answers the height they take.
    int arrange(int width, bool apply) const;

    QLabel* m_summary;
    QLabel* m_hint;
    VoteButton* m_button;
};
