#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The page navigation block of paged lists: a column with the page chip "第N页" and, 10 below
// it, the tonal buttons first, previous ("上一页"), next ("下一页") and last, with 8 px above
// and below the whole. An absent callback disables its button (still shown, greyed); an absent
// last label drops the last button. Narrower than 450 with a last label, previous and next share
// one row and first and last a second, each taking half of its row; otherwise the buttons stand
// in one centred row that wraps.
class ThreadPaginationBar final : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    struct Options {
        int page = 1;
        QString firstLabel;
        std::optional<QString> lastLabel;
        Action onFirst;
        Action onPrevious;
        Action onNext;
        Action onLast;
    };

    static constexpr int kNarrowWidth = 450;
    static constexpr int kButtonMinWidth = 104;
    static constexpr int kButtonHeight = 42;

    explicit ThreadPaginationBar(QWidget* parent = nullptr);
    explicit ThreadPaginationBar(Options options, QWidget* parent = nullptr);
    ~ThreadPaginationBar() override;

    // Rebuilds the bar from new options; the widget stays the same.
    void setOptions(Options options);
    const Options& options() const { return m_options; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement;

    void applyOptions();
    void relayout();
    bool isNarrow(int width) const;
    QList<QPushButton*> shownButtons() const;
    // Where the chip and each shown button go at this width, and the total height.
    Placement place(int width) const;

    Options m_options;
    QLabel* m_chip = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
};
