#pragma once

#include "models/composer/thread_publish_options.h"
#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

class DestinationSelector;
class QLabel;
class QPushButton;
class QVariantAnimation;
class VisibilitySelector;

// Asks where a thread goes and who may see it, starting from the given options, and answers
// the confirmed choice, or none when the user backs out. The action label ("发送", "保存")
// starts the confirm button's text. A tap on the theater's explanation link runs
// onTheaterExplanationLinkTap, in which the page opens the thread that explains the theater and
// waits until that page is closed; meanwhile the dialog steps aside, unanswered, and then comes
// back as it was.
QCoro::Task<std::optional<ThreadPublishOptions>>
showThreadPublishOptionsDialog(QWidget* context, QString actionLabel, ThreadPublishOptions options,
                               std::function<QCoro::Task<>()> onTheaterExplanationLinkTap = {});

// The full-window dialog of the publish options. It draws its own backdrop: the window behind
// it, grabbed when it opens and blurred once off the UI thread (sigma 18), under a scrim
// gradient from 22 % to 30 %. Its content, at most 920 wide and centred, is a column (object name
// "thread_publish_options_dialog"): the title "选择发送位置" with a close button, the
// destination cards taking the remaining height, the visibility switch and the buttons "取消"
// ("thread_publish_cancel_button") and the confirm button ("thread_publish_confirm_button",
// the action label, "到" and the destination's name). The dialog fades and scales in from 0.97
// and back out; only the confirm button gives an answer, the working copy of the options.
class ThreadPublishOptionsDialog final : public AppDialog {
    Q_OBJECT

public:
    // The forum thread that explains the theater.
    static constexpr qint64 theaterExplanationTid = 57815677;
    static constexpr int maxContentWidth = 920;
    static constexpr int transitionMs = 200;

    ThreadPublishOptionsDialog(const ThreadPublishOptions& initial, const QString& actionLabel,
                               QWidget* parent = nullptr);

    // The working copy.
    const ThreadPublishOptions& options() const { return m_options; }
    // The answer, set when the confirm button closed the dialog.
    const std::optional<ThreadPublishOptions>& answer() const { return m_answer; }
    // The confirm label for an action and a destination: "发送到剧场", "保存到主版".
    static QString confirmLabel(const QString& actionLabel, ThreadPublishDestination destination);

    DestinationSelector* destinationSelector() const { return m_destinations; }
    VisibilitySelector* visibilitySelector() const { return m_visibility; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The blurred copy of the window behind (null while it is made, or without a window to
    // cover).
    const QPixmap& backdrop() const { return m_backdrop; }

    // Test seam: while set, showThreadPublishOptionsDialog asks the hook instead of opening
    // a dialog.
    using AnswerHook = std::function<std::optional<ThreadPublishOptions>(
        const QString& actionLabel, const ThreadPublishOptions& options)>;
    static void setAnswerHook(AnswerHook hook);

    void open() override;
    void done(int result) override;
    // Hides the dialog, unanswered, until the task ends (also when it fails), then shows it
    // again unless it was closed meanwhile.
    QCoro::Task<> stepAsideWhile(QCoro::Task<> task);

Q_SIGNALS:
    void theaterExplanationLinkTapped();

protected:
    QRect cardGeometry() const override;
    QColor barrierColor() const override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyStyle();
    void chooseDestination(ThreadPublishDestination destination);
    void chooseVisibility(ThreadPublishVisibility visibility);
    void captureBackdrop();
    // Runs the fade and scale towards shown (1) or gone (0), then calls `then`.
    void transition(bool entering, std::function<void()> then);
    void setTransitionProgress(double progress);

    ThreadPublishOptions m_options;
    QString m_actionLabel;
    std::optional<ThreadPublishOptions> m_answer;
    QPixmap m_backdrop;
    double m_progress = 1;
    bool m_leaving = false;
    QVariantAnimation* m_transition;
    QLabel* m_title;
    DestinationSelector* m_destinations;
    VisibilitySelector* m_visibility;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};
