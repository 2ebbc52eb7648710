/*
 * Lays out the recommend control, the action pills and the "更多" button by hand, and routes their
 * taps to the page's callbacks. Changes of config, reserve, size, theme, font or pinned state all
 * end in relayout, which builds the action list afresh, has it split by width and places the
 * result. Pills are created on first need, keyed by action id, and reused. The split is kept in
 * m_layout, from which the overflow sheet is filled when it opens.
 */
#include "widgets/thread/thread_bottom_bar.h"

#include "theme/pelorand_theme_context.h"
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/thread_bottom_action_pill.h"
#include "widgets/thread/thread_bottom_bar_overflow_sheet.h"
#include "widgets/thread/thread_recommend_control.h"

#include <QEvent>
#include <QPointer>

namespace {

const QString kPillPrefix = QStringLiteral("thread-bottom-bar-action-");
const QString kMoreLabel = QStringLiteral("更多");

} // namespace

// The bar holds a reference to the pinned view model, which must outlive it.
ThreadBottomBar::ThreadBottomBar(PinnedThreadShortcutsViewModel& pinned,
                                 ThreadBottomBarConfig config, QWidget* parent)
    : QWidget(parent)
    , m_pinned(pinned)
    , m_config(std::move(config))
    , m_recommend(new ThreadRecommendControl(this))
    , m_more(new ThreadBottomActionPill(appIcons::dotsHorizontal, kMoreLabel, this))
{
    setObjectName(QStringLiteral("thread-bottom-bar"));
    m_more->setObjectName(QStringLiteral("thread-bottom-bar-more-button"));
    m_more->hide();
    connect(m_recommend, &ThreadRecommendControl::recommendTapped, this, [this] {
        // The page may leave any callback empty, and calling an empty std::function throws.
        if (m_config.onRecommendTap) {
            m_config.onRecommendTap();
        }
    });
    connect(m_recommend, &ThreadRecommendControl::probeTapped, this, [this] {
        if (m_config.onProbeRecommendTap) {
            m_config.onProbeRecommendTap();
        }
    });
    connect(m_more, &QAbstractButton::clicked, this, &ThreadBottomBar::openOverflowSheet);
    // relayout asks isPinned again through actions(), which is how the pin pill follows the view
    // model.
    connect(&m_pinned, &ChangeNotifier::changed, this, &ThreadBottomBar::relayout);
    connect(&m_pinned, &PinnedThreadShortcutsViewModel::messageRequested, this,
            [this](const QString& message) { showFloatingSnackBar(this, message); });
    relayout();
}

ThreadBottomBar::~ThreadBottomBar() = default;

void ThreadBottomBar::setConfig(ThreadBottomBarConfig config)
{
    m_config = std::move(config);
    relayout();
}

void ThreadBottomBar::setTrailingReserveWidth(double width)
{
    if (width == m_trailingReserve) {
        return;
    }
    m_trailingReserve = width;
    relayout();
}

QList<ThreadBottomBarActionSpec> ThreadBottomBar::actions() const
{
    const ThreadBottomBarConfig& c = m_config;
    const bool pinned = m_pinned.isPinned(c.tid);
    // actions() is const but the pin action has to call a non-const method, hence the cast. The
    // guarded pointer turns null with the bar, so a copy of the action that lives longer does
    // nothing.
    QPointer<ThreadBottomBar> self(const_cast<ThreadBottomBar*>(this));
    // The three flags of an entry are selected, enabled and overflowOnly, in that order. Dislike,
    // for example, is not selected, is enabled and goes only to the sheet.
    QList<ThreadBottomBarActionSpec> list{
        {QStringLiteral("only-op"), c.isOnlyOp ? appIcons::filter : appIcons::filterOutline,
         c.isOnlyOp ? QStringLiteral("看全部") : QStringLiteral("只看楼主"), c.isOnlyOp, true,
         false, c.onOnlyOpTap},
        {QStringLiteral("pin"), pinned ? appIcons::pin : appIcons::pinOutline,
         QStringLiteral("固定"), pinned, true, false,
         [self] {
             if (self) {
                 self->togglePinnedShortcut();
             }
         }},
        {QStringLiteral("copy-link"), appIcons::contentCopy, QStringLiteral("复制链接"), false,
         true, false, c.onCopyLinkTap},
        {QStringLiteral("favorite"), c.isFavorited ? appIcons::star : appIcons::starOutline,
         c.isFavorited ? QStringLiteral("已收藏") : QStringLiteral("收藏"), c.isFavorited, true,
         false, c.onFavoriteTap},
        {QStringLiteral("dislike"), appIcons::thumbDownOutline, QStringLiteral("点踩"), false, true,
         true, c.onDislikeTap},
    };
    if (c.onEditThreadTap) {
        list.append({QStringLiteral("edit-thread"), appIcons::pencil, QStringLiteral("编辑内容"),
                     false, true, true, c.onEditThreadTap});
    }
    // Report stays in the list when it is not allowed, but disabled, whereas edit is left out
    // altogether.
    list.append({QStringLiteral("report"), appIcons::flag, QStringLiteral("举报"), false,
                 c.canReport, true, c.onReportTap});
    return list;
}

QSize ThreadBottomBar::sizeHint() const
{
    const int row = std::max(m_recommend->sizeHint().height(), m_more->sizeHint().height());
    return {320, std::max(kMinHeight, row + 2 * kPaddingY)};
}

// Measures first, then places from left to right, with x as the running left edge of the next
// pill.
void ThreadBottomBar::relayout()
{
    m_recommend->setState(m_config.recommendState, m_config.autoProbeRecommendState);
    const QFont font =
        threadBottomBar::pillFont(PelorandThemeContext::font(this, TextRole::labelMedium));
    // Taken once, so that the widths and the split refer to the same list, index by index.
    const QList<ThreadBottomBarActionSpec> all = actions();
    QList<double> widths;
    for (const ThreadBottomBarActionSpec& action : all) {
        widths.append(threadBottomBar::measurePillWidth(font, action.label));
    }
    // With a width of 400 the row has 400 - 2 * 16 = 368, from which the recommend control and the
    // trailing reserve are then taken.
    const double rowWidth = width() - 2 * kPaddingX;
    const double available = threadBottomBar::availableActionWidth(
        rowWidth, threadBottomBar::measureRecommendWidth(font, m_config.autoProbeRecommendState),
        m_trailingReserve);
    m_layout = threadBottomBar::resolveActionLayout(
        all, widths, threadBottomBar::measurePillWidth(font, kMoreLabel), available);

    const int centerY = height() / 2;
    const QSize control = m_recommend->sizeHint();
    m_recommend->setGeometry(kPaddingX, centerY - control.height() / 2, control.width(),
                             control.height());
    int x = kPaddingX + control.width();
    // The gap is added only when a pill or the "更多" button follows.
    if (!m_layout.inlineActions.isEmpty() || !m_layout.overflowActions.isEmpty()) {
        x += threadBottomBar::kPillGap;
    }
    QSet<QString> shown;
    for (const ThreadBottomBarActionSpec& action : std::as_const(m_layout.inlineActions)) {
        // A reference into the hash: an unknown id inserts a null entry, and the assignment below
        // fills it in place.
        ThreadBottomActionPill*& pill = m_pills[action.id];
        if (!pill) {
            pill = new ThreadBottomActionPill(action.icon, action.label, this);
            pill->setObjectName(kPillPrefix + action.id);
            // Captures only the id and looks the action up at the click, so a reused pill runs the
            // callback of the current config and not that of the config it was created under. The
            // list is a copy, so the callback may set a new config while it runs.
            connect(pill, &QAbstractButton::clicked, this, [this, id = action.id] {
                for (const ThreadBottomBarActionSpec& current : actions()) {
                    if (current.id == id && current.enabled && current.onTap) {
                        current.onTap();
                        return;
                    }
                }
            });
        }
        // Must come before sizeHint, which measures the label set here.
        pill->setLook(action.icon, action.label, action.selected);
        pill->setEnabled(action.enabled);
        const QSize size = pill->sizeHint();
        pill->setGeometry(x, centerY - size.height() / 2, size.width(), size.height());
        // A child created after its parent was shown stays hidden until it is shown itself.
        pill->show();
        shown.insert(action.id);
        x += size.width() + threadBottomBar::kPillGap;
    }
    // Pills whose action moved to the sheet are hidden, not deleted, and come back when the width
    // allows.
    for (auto it = m_pills.cbegin(); it != m_pills.cend(); ++it) {
        if (!shown.contains(it.key())) {
            it.value()->hide();
        }
    }
    if (m_layout.overflowActions.isEmpty()) {
        m_more->hide();
    } else {
        // x already includes the gap after the last pill.
        const QSize size = m_more->sizeHint();
        m_more->setGeometry(x, centerY - size.height() / 2, size.width(), size.height());
        m_more->show();
    }
}

void ThreadBottomBar::openOverflowSheet()
{
    QPointer<ThreadBottomBar> self(this);
    // A copy, so wrapping the callbacks leaves m_layout alone and a relayout does not change the
    // list handed to the sheet.
    QList<ThreadBottomBarActionSpec> overflow = m_layout.overflowActions;
    for (ThreadBottomBarActionSpec& action : overflow) {
        // The page's callbacks run only while the bar, and so the page, is still there.
        action.onTap = [self, tap = action.onTap] {
            if (self && tap) {
                tap();
            }
        };
    }
    showThreadBottomBarOverflowSheet(this, std::move(overflow));
}

void ThreadBottomBar::togglePinnedShortcut()
{
    const QPointer<ThreadBottomBar> self(this);
    // The view model gets a way to put its question: the lambda shows the dialog and hands the
    // answer back.
    m_pinned.togglePin(m_config.tid, m_config.threadTitle,
                       [self](PinnedThreadShortcutsViewModel::Question question) {
                           return ConfirmDialog::ask(self,
                                                     {question.title, question.message,
                                                      question.cancelLabel, question.confirmLabel},
                                                     QStringLiteral("thread-pin-replace"));
                       });
}

void ThreadBottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The number of pills that fit depends on the width.
    relayout();
}

void ThreadBottomBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange) {
        relayout();
    }
}
