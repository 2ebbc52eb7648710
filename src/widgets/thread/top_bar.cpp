/*
 * Builds the bar from two nested cross-fading switchers: the outer one swaps the button row for
 * the search field, the inner one swaps the sort switch for the essence note within that row. User
 * actions leave as calls on the two view models or as signals, and the widgets are set from the
 * models in syncWithModel and syncWithPinned. setSearchState chooses the outer page, while
 * updateWidthForm chooses labelled or icon-only side buttons. The latter runs after a resize, a
 * model change or a theme change, since each can alter the width available or needed.
 */
#include "widgets/thread/top_bar.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"
#include "viewModels/list/thread_list_view_model.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/cross_fade_switcher.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/pinned_shortcut_button.h"
#include "widgets/thread/sort_segmented_button.h"
#include "widgets/thread/thread_board_tabs.h"
#include "widgets/thread/top_bar_pill_button.h"
#include "widgets/thread/top_bar_search_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kSideInset = 16;
// Both side slots get the same width, so the centre control stays in the middle even when the two
// buttons differ in size.
constexpr int kWideSlot = 112;
constexpr int kNarrowSlot = 40;
constexpr int kCenterMaxWidth = 360;
constexpr int kRowSpacing = 8;

// "精华列表按官方顺序展示" with a sparkle, in place of the sort switch on the essence board.
class EssenceNote final : public QWidget {
public:
    explicit EssenceNote(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("essence-note"));
    }

    static QString text() { return QStringLiteral("精华列表按官方顺序展示"); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
        // Left padding, icon, gap, text and right padding: a text of 150 px gives 16 + 18 + 8 +
        // 150 + 16 = 208. updateWidthForm reads this width to decide whether the side buttons can
        // keep their labels.
        return {16 + 18 + 8 + metrics.horizontalAdvance(text()) + 16, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pill keeps its natural size in a larger widget and is centred there; in a smaller
        // one it shrinks and the text is elided.
        const QSize size = sizeHint().boundedTo(this->size());
        const QRectF box =
            QRectF(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0),
                   QSizeF(size))
                .adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.tertiaryContainer);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QRectF icon(box.left() + 16, box.center().y() - 9, 18, 18);
        appIcons::paint(painter, icon, appIcons::creation, scheme.onTertiaryContainer, 18);
        const QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
        painter.setFont(font);
        painter.setPen(scheme.onTertiaryContainer);
        // At the natural width this leaves 3 px more than the text needs, so nothing is elided:
        // for a 150 px text the box is 207 px wide, and 207 - 34 - 20 = 153.
        const QRectF label(icon.right() + 8, box.top(), box.right() - 12 - icon.right() - 8,
                           box.height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(label.width())));
    }
};

} // namespace

// Members are initialised in the order the class declares them. m_collapsedRow must stay declared
// before the slots and m_center, and each slot before its button, because they are passed on as
// parents here.
TopBar::TopBar(ThreadListViewModel& model, PinnedThreadShortcutsViewModel& pinned, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_pinnedModel(pinned)
    , m_tabs(new ThreadBoardTabs(this))
    , m_controls(new CrossFadeSwitcher(220, this))
    , m_collapsedRow(new QWidget)
    , m_leftSlot(new QWidget(m_collapsedRow))
    , m_rightSlot(new QWidget(m_collapsedRow))
    , m_pinned(new PinnedShortcutButton(m_leftSlot))
    , m_center(new CrossFadeSwitcher(180, m_collapsedRow))
    , m_sort(new SortSegmentedButton)
    , m_searchButton(new TopBarPillButton(appIcons::magnify, m_rightSlot))
    , m_searchField(new TopBarSearchField)
{
    setObjectName(QStringLiteral("thread-list-top-bar"));
    m_collapsedRow->setObjectName(QStringLiteral("thread-list-control-row-collapsed"));
    m_searchButton->setObjectName(QStringLiteral("thread-list-search-button"));
    m_searchButton->setToolTip(QStringLiteral("搜索贴子"));
    m_searchButton->setAccessibleName(QStringLiteral("搜索贴子"));
    m_searchButton->setLabel(QStringLiteral("搜索"));

    auto* leftLayout = new QHBoxLayout(m_leftSlot);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_pinned, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* rightLayout = new QHBoxLayout(m_rightSlot);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_searchButton, 0, Qt::AlignRight | Qt::AlignVCenter);

    // The order of adding fixes the page indexes: syncWithModel uses 0 for the sort switch and 1
    // for the essence note.
    m_center->addPage(m_sort);
    m_center->addPage(new EssenceNote(nullptr));
    m_center->setMaximumWidth(kCenterMaxWidth);
    auto* row = new QHBoxLayout(m_collapsedRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    row->addWidget(m_leftSlot);
    // The centre's stretch of 100 against 1 on each side gives it nearly all the free width until
    // it reaches kCenterMaxWidth; the two equal stretches then share what remains and keep it
    // centred.
    row->addStretch(1);
    row->addWidget(m_center, 100);
    row->addStretch(1);
    row->addWidget(m_rightSlot);

    // Here too the order matters: setSearchState expects the button row at index 0 and the search
    // field at index 1.
    m_controls->addPage(m_collapsedRow);
    m_controls->addPage(m_searchField);
    m_controls->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideInset, 4, kSideInset, 4);
    layout->setSpacing(6);
    layout->addWidget(m_tabs);
    layout->addWidget(m_controls, 1);
    setFixedHeight(fullHeight);

    // A tap on the board already shown is dropped, so it does not reach setBoard.
    connect(m_tabs, &ThreadBoardTabs::boardTapped, this, [this](ThreadListBoard board) {
        if (board != m_model.board()) {
            m_model.setBoard(board);
        }
    });
    connect(m_tabs, &ThreadBoardTabs::dimmedTapped, this, &TopBar::collapseSearchRequested);
    connect(m_sort, &SortSegmentedButton::sortChosen, this,
            [this](SortType sort) { m_model.setSortType(sort); });
    connect(m_pinned, &PinnedShortcutButton::tapped, &m_pinnedModel,
            &PinnedThreadShortcutsViewModel::openCurrent);
    connect(m_pinned, &PinnedShortcutButton::removeRequested, this, &TopBar::removePinnedShortcut);
    connect(m_searchButton, &QAbstractButton::clicked, this, &TopBar::toggleSearchRequested);
    connect(m_searchField, &TopBarSearchField::collapseRequested, this,
            &TopBar::collapseSearchRequested);
    connect(m_searchField, &TopBarSearchField::submitted, this, &TopBar::searchSubmitted);
    connect(&m_model, &ChangeNotifier::changed, this, &TopBar::syncWithModel);
    connect(&m_pinnedModel, &ChangeNotifier::changed, this, &TopBar::syncWithPinned);
    connect(&m_pinnedModel, &PinnedThreadShortcutsViewModel::messageRequested, this,
            [this](const QString& message) { showFloatingSnackBar(this, message); });
    connect(&m_pinnedModel, &PinnedThreadShortcutsViewModel::openThreadRequested, this,
            &TopBar::openThreadRequested);

    // The connections report only later changes, so the state the models already hold has to be
    // read once here.
    syncWithModel();
    syncWithPinned();
    // The labels' widths follow the theme's fonts.
    followTheme(this, [this] { updateWidthForm(); });
}

TopBar::~TopBar() = default;

QLineEdit* TopBar::searchEdit() const
{
    return m_searchField->lineEdit();
}

// An active search outranks an expanded one. With neither, the tabs and the button row show at
// full height; expanded only, the tabs stay but are dimmed and the field replaces the row; active,
// the tabs are hidden, the field shows whatever expanded says, and the height drops from 126 to
// 70.
void TopBar::setSearchState(bool expanded, bool active)
{
    m_tabs->setVisible(!active);
    m_tabs->setDimmed(expanded && !active);
    m_controls->setCurrentIndex(expanded || active ? 1 : 0);
    setFixedHeight(active ? searchOnlyHeight : fullHeight);
}

void TopBar::syncWithModel()
{
    m_tabs->setBoard(m_model.board());
    const bool essence = m_model.board() == ThreadListBoard::essence;
    // The essence board has no sort switch on show, so the switch keeps its last value until
    // another board is chosen.
    if (!essence) {
        m_sort->setSort(m_model.currentSortType());
    }
    // The page must be switched before updateWidthForm, which measures the current page.
    m_center->setCurrentIndex(essence ? 1 : 0);
    updateWidthForm();
}

void TopBar::syncWithPinned()
{
    m_pinned->setHasShortcut(m_pinnedModel.hasShortcut());
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateWidthForm();
}

void TopBar::updateWidthForm()
{
    // The side buttons keep their labels only while the centre control still gets the width
    // its own labels need beside them.
    const int inner = width() - 2 * kSideInset;
    const QWidget* centre = m_center->currentPage();
    const int centreWidth = centre ? centre->sizeHint().width() : 0;
    // Example: a bar 480 wide has inner = 448, which passes the first test, and 448 - 224 - 16 =
    // 208 is left for the centre. A centre needing 220 makes the bar narrow, and the 40 px slots
    // then leave it 352.
    m_narrow = inner < narrowWidth || inner - 2 * kWideSlot - 2 * kRowSpacing < centreWidth;
    const int slot = m_narrow ? kNarrowSlot : kWideSlot;
    m_leftSlot->setFixedWidth(slot);
    m_rightSlot->setFixedWidth(slot);
    m_pinned->setCompact(m_narrow);
    m_searchButton->setCompact(m_narrow);
}

void TopBar::removePinnedShortcut()
{
    // The question callback may run after this call, so it holds a guarded pointer, which turns
    // null if the bar is destroyed, rather than a raw this.
    const QPointer<TopBar> self(this);
    m_pinnedModel.unpinCurrent([self](PinnedThreadShortcutsViewModel::Question question) {
        return ConfirmDialog::ask(
            self, {question.title, question.message, question.cancelLabel, question.confirmLabel},
            QStringLiteral("pinned-shortcut-remove"));
    });
}
