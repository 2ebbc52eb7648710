#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The page chip "第 N 页" and the buttons first, previous ("上一页"), next ("下一页") and last in
// one centred wrapping row. An absent callback disables its button; an absent last label hides
// the last button. Narrower than 450 with a last label, previous and next stand in one row and
// first and last in a second.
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
    void applyOptions();
    void relayout();
    bool isNarrow(int width) const;
    // The rows that always stand apart at this width.
    QList<QList<QWidget*>> groups(int width) const;

    Options m_options;
    QLabel* m_chip = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
};
