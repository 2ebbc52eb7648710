#pragma once

#include "models/composer/composer_emotion_catalog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class CircularSpinner;
class ComposerEmotionCatalogController;
class ComposerEmotionPickerViewModel;
class EmotionCategoryStrip;
class EmotionGrid;
class FavoriteManagementBar;
class QLabel;
class QStackedWidget;
class StatePanel;

// The emotion picker's content: the title "选择表情" with a spinner while the catalogue
// loads, the favourites' management bar, the catalogue's notice, then the grid of the shown
// category (or a spinner, the empty catalogue with "重新加载", or the empty favourites), and the
// category strip. It renders its view model and forwards taps; the deletion's sentences show
// in the nearest snack-bar host. Object name "composer-emotion-picker-sheet".
class ComposerEmotionPickerSheet final : public QWidget {
    Q_OBJECT

public:
    // The catalogue controller stays with its owner and outlives the sheet.
    explicit ComposerEmotionPickerSheet(ComposerEmotionCatalogController& catalog,
                                        QWidget* parent = nullptr);

    ComposerEmotionPickerViewModel& viewModel() const { return *m_model; }
    // The grid, once it has shown a category.
    EmotionGrid* grid() const;

Q_SIGNALS:
    void emotionSelected(const ComposerEmotion& emotion);

private:
    void render();
    void renderGrid();

    QPointer<ComposerEmotionCatalogController> m_catalog;
    ComposerEmotionPickerViewModel* m_model;
    CircularSpinner* m_loading;
    FavoriteManagementBar* m_bar;
    QLabel* m_notice;
    QStackedWidget* m_body;
    StatePanel* m_emptyCatalog;
    StatePanel* m_emptyFavorites;
    StatePanel* m_spinner;
    QWidget* m_gridPage;
    EmotionGrid* m_grid;
    EmotionCategoryStrip* m_strip;
};

// Opens the picker as a bottom sheet half the window's height over the context and completes
// when it closes (it never closes by itself). Starts the catalogue's first load without
// waiting. Each tap on a picture outside the selection mode calls onSelected.
QCoro::Task<>
showComposerEmotionPickerSheet(ComposerEmotionCatalogController& catalog, QWidget* context,
                               std::function<void(const ComposerEmotion&)> onSelected);
