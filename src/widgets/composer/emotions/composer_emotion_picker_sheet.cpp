/*
 * Builds the emotion picker's content once and afterwards redraws it from the view model. A change
 * signal of the model runs render(), which reads the model and the catalogue controller, picks one
 * page of the stacked body and passes the categories on to the strip. Taps travel the other way:
 * grid, strip and management bar call into the model, and its signals come back as a new render, a
 * chosen emotion or a snack-bar text. The free function at the end starts the catalogue load,
 * places this content in a sheet and waits until that closes.
 */
#include "widgets/composer/emotions/composer_emotion_picker_sheet.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/composer_emotion_picker_view_model.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/emotions/emotion_category_strip.h"
#include "widgets/composer/emotions/emotion_grid.h"
#include "widgets/composer/emotions/favorite_management_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPickerSideMargin = 20;

StatePanel* makePickerState(QWidget* parent, appIcons::Glyph glyph, const QString& title,
                            const QString& message)
{
    auto* panel = new StatePanel(parent);
    panel->setIcon({glyph});
    panel->setTitle(title);
    panel->setMessage(message);
    return panel;
}

} // namespace

// The members are initialised in the order the class declares them, and the order matters: m_body
// has to exist before the pages that take it as parent, and m_model and m_gridPage before the grid
// that is built from both.
ComposerEmotionPickerSheet::ComposerEmotionPickerSheet(ComposerEmotionCatalogController& catalog,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_catalog(&catalog)
    , m_model(new ComposerEmotionPickerViewModel(catalog, this))
    , m_loading(new CircularSpinner(18, this))
    , m_bar(new FavoriteManagementBar(this))
    , m_notice(new QLabel(this))
    , m_body(new QStackedWidget(this))
    , m_emptyCatalog(makePickerState(m_body, appIcons::emoticonSadOutline, QString(), QString()))
    , m_emptyFavorites(
          makePickerState(m_body, appIcons::bookmarkOutline, QStringLiteral("暂无收藏表情"),
                          QStringLiteral("在图片预览中点击收藏后，这里会显示你加入收藏的图片。")))
    , m_spinner(new StatePanel(m_body))
    , m_gridPage(new QWidget(m_body))
    , m_grid(new EmotionGrid(m_model, m_gridPage))
    , m_strip(new EmotionCategoryStrip(m_model, this))
{
    setObjectName(QStringLiteral("composer-emotion-picker-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPickerSideMargin, 0, kPickerSideMargin, 0);
    auto* title = new QLabel(QStringLiteral("选择表情"), this);
    title->setObjectName(QStringLiteral("composer-emotion-picker-title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    header->addWidget(title, 1);
    header->addWidget(m_loading);
    column->addLayout(header);

    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(kPickerSideMargin, 0, kPickerSideMargin, 0);
    barRow->addWidget(m_bar);
    column->addLayout(barRow);

    m_notice->setObjectName(QStringLiteral("composer-emotion-picker-notice"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 8, 12, 8);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->setContentsMargins(kPickerSideMargin, 0, kPickerSideMargin, 0);
    noticeRow->addWidget(m_notice);
    column->addLayout(noticeRow);

    m_emptyCatalog->setAction(QStringLiteral("重新加载"), appIcons::refresh,
                              ButtonVariant::outlined);
    m_emptyCatalog->setObjectName(QStringLiteral("composer-emotion-picker-empty"));
    m_emptyFavorites->setObjectName(QStringLiteral("composer-emotion-picker-empty-favorites"));
    m_spinner->setBusy(true);
    auto* gridLayout = new QVBoxLayout(m_gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid);
    // The grid reports only an index, so it is checked against the grid's current list before the
    // emotion is looked up. Whether the tap selects or chooses is left to the model.
    connect(m_grid, &EmotionGrid::tileTapped, this, [this](int tile) {
        if (tile >= 0 && tile < m_grid->emotions().size()) {
            m_model->tapEmotion(m_grid->emotions().at(tile));
        }
    });
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_emptyCatalog);
    m_body->addWidget(m_emptyFavorites);
    m_body->addWidget(m_gridPage);
    column->addWidget(m_body, 1);
    // The column already puts 8 between neighbours, so the extra 12 - 8 = 4 makes the distance
    // from body to strip 12.
    column->addSpacing(12 - column->spacing());
    column->addWidget(m_strip);

    connect(m_emptyCatalog, &StatePanel::actionTriggered, this, [this] {
        // The controller is held by a QPointer and may be gone by the time the button is pressed.
        if (m_catalog) {
            detach(m_catalog->reload(), this, QStringLiteral("reload the emotion catalogue"));
        }
    });
    connect(m_bar, &FavoriteManagementBar::startManagingRequested, m_model,
            &ComposerEmotionPickerViewModel::startManaging);
    connect(m_bar, &FavoriteManagementBar::cancelRequested, m_model,
            &ComposerEmotionPickerViewModel::cancelManaging);
    connect(m_bar, &FavoriteManagementBar::toggleSelectAllRequested, m_model,
            &ComposerEmotionPickerViewModel::toggleSelectAll);
    connect(m_bar, &FavoriteManagementBar::deleteRequested, this, [this] {
        detach(m_model->deleteSelected(), this, QStringLiteral("delete favourite emotions"));
    });
    connect(m_strip, &EmotionCategoryStrip::categoryChosen, m_model,
            &ComposerEmotionPickerViewModel::chooseCategory);
    connect(m_model, &ComposerEmotionPickerViewModel::emotionChosen, this,
            &ComposerEmotionPickerSheet::emotionSelected);
    // Hides the bar on display first, so a new text does not have to wait behind an older one.
    // Without a host around the sheet the text is dropped.
    connect(m_model, &ComposerEmotionPickerViewModel::message, this, [this](const QString& text) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrentSnackBar();
            host->showSnackBar(text);
        }
    });
    // The only signal that triggers a redraw. render() also reads the controller's loading flag
    // and notice directly, so a change in those becomes visible when the model signals.
    connect(m_model, &ChangeNotifier::changed, this, &ComposerEmotionPickerSheet::render);
    followTheme(this, [this] {
        const ColorScheme colors = PelorandThemeContext::colorScheme(this);
        QColor fill = colors.errorContainer;
        fill.setAlphaF(0.8);
        // HexArgb keeps the 0.8 alpha in the style sheet; the plain name() used for the text
        // colour writes no alpha.
        m_notice->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; "
                           "border-radius: 10px; font-size: 12px; }")
                .arg(fill.name(QColor::HexArgb), colors.onErrorContainer.name()));
    });
    // The first pass is made by hand, since the signal reports later changes only and the pages
    // would otherwise start out unfilled.
    render();
}

EmotionGrid* ComposerEmotionPickerSheet::grid() const
{
    // A negative index means that no category was ever set. After the first one the grid is
    // returned even while another page covers it.
    return m_grid->categoryIndex() >= 0 ? m_grid : nullptr;
}

// Brings every part in line with the model and may run any number of times. The body's page is
// chosen in this order: no categories gives the spinner or the empty catalogue, no emotions to
// show gives the empty favourites, and all else gives the grid. A reload with categories present
// therefore keeps the grid and turns only the header's spinner.
void ComposerEmotionPickerSheet::render()
{
    if (!m_catalog) {
        return;
    }
    const ComposerEmotionPickerViewModel& model = *m_model;
    const ComposerEmotionCatalog& catalog = model.catalog();
    m_loading->setVisible(m_catalog->isLoading());
    m_bar->setVisible(model.showsManagementBar());
    m_bar->setState({model.isManaging(), model.isDeleting(), int(model.selectedIds().size()),
                     model.allSelected(), model.canStartManaging()});
    // With no categories the notice is not shown here but becomes the message of the
    // empty-catalogue panel below, so it never appears twice.
    const bool hasNotice = m_catalog->notice().has_value() && !catalog.categories.isEmpty();
    m_notice->setVisible(hasNotice);
    m_notice->setText(hasNotice ? *m_catalog->notice() : QString());

    const ComposerEmotionCategory* shown = model.shownCategory();
    if (catalog.categories.isEmpty()) {
        if (m_catalog->isLoading()) {
            m_body->setCurrentWidget(m_spinner);
        } else {
            m_emptyCatalog->setMessage(
                m_catalog->notice().value_or(QStringLiteral("当前没有可用表情。")));
            m_body->setCurrentWidget(m_emptyCatalog);
        }
    } else if (!shown || shown->emotions.isEmpty()) {
        m_body->setCurrentWidget(m_emptyFavorites);
    } else {
        renderGrid();
        m_body->setCurrentWidget(m_gridPage);
    }
    // Runs for an empty catalogue too, which clears chips left from an earlier one.
    m_strip->setCategories(catalog.categories, model.shownIndex(), m_catalog->cacheGeneration());
}

// Call it only with a shown category: index and category are dereferenced unchecked, and render()
// has tested the category just before.
void ComposerEmotionPickerSheet::renderGrid()
{
    const ComposerEmotionPickerViewModel& model = *m_model;
    m_grid->setCategory(*model.shownIndex(), model.shownCategory()->emotions,
                        m_catalog->cacheGeneration());
    // The grid keeps this function and calls it later for tiles that scroll into view, so it holds
    // the model weakly and answers false once the model is gone.
    m_grid->setSelection(model.isSelectionMode(),
                         [model = QPointer(m_model)](const ComposerEmotion& emotion) {
                             return model && model->isSelected(emotion);
                         });
}

QCoro::Task<> showComposerEmotionPickerSheet(ComposerEmotionCatalogController& catalog,
                                             QWidget* context,
                                             std::function<void(const ComposerEmotion&)> onSelected)
{
    // Started ahead of the context check, so a call without a context still loads the catalogue
    // and then completes at once. The controller is the context object here because no sheet
    // exists yet.
    detach(catalog.ensureInitialized(), &catalog, QStringLiteral("load the emotion catalogue"));
    if (!context) {
        co_return;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("composer-emotion-picker"));
    SheetHost::Frame frame;
    frame.maxWidth = 760;
    frame.heightFactor = 0.5;
    frame.minHeight = 320;
    sheet->setFrame(frame);
    sheet->setAccessibleName(QStringLiteral("选择表情"));
    auto* body = new ComposerEmotionPickerSheet(catalog);
    // The callback is moved into a connection that has the body as its context, so it lives and
    // ends with the content rather than with this coroutine.
    QObject::connect(body, &ComposerEmotionPickerSheet::emotionSelected, body,
                     [onSelected = std::move(onSelected)](const ComposerEmotion& emotion) {
                         if (onSelected) {
                             onSelected(emotion);
                         }
                     });
    sheet->addContent(body, 1);
    auto waiting = sheet->openAndWait();
    // Suspends until the sheet closes. The task carries no value: picks have already reached the
    // caller through onSelected, possibly several of them.
    co_await std::move(waiting);
}
