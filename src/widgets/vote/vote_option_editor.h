#pragma once

#include "models/composer/pelorand_vote_embed_data.h"

#include <QWidget>

class ImageLoader;
class OutlinedTextField;
class QLabel;
class QPushButton;
class TonalIconButton;
class VotePictureTile;

// One option of the poll panel: "选项 " + number, a remove button ("移除选项",
// "vote_panel_remove_option_<i>_button") when the poll may lose an option, and the text field
// "选项内容" ("vote_panel_option_<i>_field"). For an image poll also the square picture
// ("vote_panel_option_<i>_preview", "请选择图片" without one), the picture button ("选择图片" or
// "更换图片", "vote_panel_option_<i>_pick_image_button") and, with a picture, "移除图片"
// ("vote_panel_option_<i>_remove_image_button"). Every tap is only forwarded.
class VoteOptionEditor final : public QWidget {
    Q_OBJECT

public:
    VoteOptionEditor(int index, PelorandVoteType type, ImageLoader* loader,
                     QWidget* parent = nullptr);

    int index() const { return m_index; }
    // Shows the option; the field's text changes only when it differs (caret at its end).
    void setOption(const PelorandVoteOptionEmbedData& option, bool removable);
    OutlinedTextField* field() const { return m_field; }

Q_SIGNALS:
    void textEdited(int index, const QString& text);
    void removeRequested(int index);
    void pickImageRequested(int index);
    void removeImageRequested(int index);

private:
    void applyStyle();

    int m_index;
    PelorandVoteType m_type;
    QLabel* m_title;
    TonalIconButton* m_remove;
    OutlinedTextField* m_field;
    VotePictureTile* m_preview = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_removeImage = nullptr;
};
