#pragma once

#include "models/composer/picked_composer_image.h"
#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CircularSpinner;
class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class SquareCropView;
class VoteSquareCropViewModel;

// Opens the crop page over the context's window for the picked picture and answers the square
// crop (a new crop file), or none when the page is left without confirming. cropFolder: where
// the crop is written; none for the program's own folder.
QCoro::Task<std::optional<PickedComposerImage>>
showVoteSquareCropPage(QWidget* context, PickedComposerImage picked,
                       std::optional<QString> cropFolder = {});

// The full-window page that cuts a poll picture to a square ("vote_square_crop_page"): an app
// bar "裁剪投票图片" with a back button and "确认" ("vote_square_crop_confirm_button", a small
// spinner while busy); the crop view ("vote_square_cropper") in a rounded panel, or a spinner
// while the picture loads, or "当前图片暂不支持裁剪。" / "图片加载失败，请重新选择。"; below, a
// card with the two hints, the error text ("vote_square_crop_error") and the buttons "左转"
// ("vote_square_crop_rotate_left"), "右转" ("vote_square_crop_rotate_right") and "取消"
// ("vote_square_crop_cancel_button"). Esc and back leave without a result; while "确认" writes
// the crop every button, back included, is disabled and Esc does nothing, so no crop is left
// behind that belongs to nothing.
class VoteSquareCropPage final : public AppDialog {
    Q_OBJECT

public:
    VoteSquareCropPage(PickedComposerImage picked, std::optional<QString> cropFolder,
                       QWidget* parent = nullptr);
    ~VoteSquareCropPage() override;

    // Set when a confirm succeeded.
    const std::optional<PickedComposerImage>& answer() const { return m_answer; }
    VoteSquareCropViewModel& viewModel() const { return *m_viewModel; }
    SquareCropView* cropView() const { return m_cropView; }

    // Test seam: while set, showVoteSquareCropPage asks the hook instead of opening the page.
    using AnswerHook =
        std::function<std::optional<PickedComposerImage>(const PickedComposerImage&)>;
    static void setAnswerHook(AnswerHook hook);

    // Ignored while "确认" writes the crop: the page cannot be left then (back arrow, Esc, the
    // window's back and "取消" all come here).
    void reject() override;

protected:
    QRect cardGeometry() const override;
    QColor barrierColor() const override;
    CardLook cardLook() const override;

private:
    void applyStyle();
    void render();
    void confirmCrop();

    VoteSquareCropViewModel* m_viewModel;
    std::optional<PickedComposerImage> m_answer;
    QLabel* m_title;
    QAbstractButton* m_back;
    QPushButton* m_confirm;
    CircularSpinner* m_confirmSpinner;
    QStackedWidget* m_panelStack;
    CircularSpinner* m_loadingSpinner;
    SquareCropView* m_cropView;
    QLabel* m_panelMessage;
    QWidget* m_hintCard;
    QLabel* m_hintSquare;
    QLabel* m_hintUse;
    QLabel* m_error;
    QPushButton* m_rotateLeft;
    QPushButton* m_rotateRight;
    QPushButton* m_cancel;
    bool m_imageShown = false;
};
