/*
 * Draws a details record as a card that folds open and shut and can open the edit sheet. Clicks on
 * the header or the body zone flip the view at once and then report a changed record; the card
 * leaves its own stored record alone until setData brings a new one. The body zone switches
 * between a hint and a preview while animating its height, and the arrow turns over the same time.
 * Editing runs as a coroutine that may outlast the card, so it checks for that after each wait.
 */
#include "widgets/composer/details/details_embed_card.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "widgets/common/cross_fade_switcher.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/details/details_body_preview.h"
#include "widgets/composer/details/details_edit_sheet.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kDetailsCardRadius = 16;
constexpr int kDetailsCardPadding = 14;
constexpr int kDetailsArrowSize = 24;
constexpr int kDetailsIconSize = 20;
constexpr int kDetailsRemoveButtonSize = 40;

} // namespace

namespace details_embed_card_parts {

// A zone that toggles the card when clicked anywhere but on a button inside it.
class ToggleZone : public QWidget {
public:
    explicit ToggleZone(QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

    // Replaces the earlier handler; with an empty one, clicks do nothing.
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_pressed = true;
            // Accepting the press makes this widget the one that gets the release. QWidget's own
            // handler would ignore the event and let it pass to the parent.
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click needs both the press and the release of the left button on this zone; dragging
        // out before letting go cancels it.
        const bool click = m_pressed && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
        m_pressed = false;
        if (click && m_onClick) {
            event->accept();
            m_onClick();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
    bool m_pressed = false;
};

// The arrow before the summary: pointing right, turned a quarter turn down when expanded.
class Arrow final : public QWidget {
public:
    explicit Arrow(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kDetailsArrowSize, kDetailsArrowSize);
        // Presses pass through to the header zone, so the arrow toggles the card like the rest of
        // the header.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    double turn() const { return m_turn; }
    // Takes the share of a quarter turn: 0 points right, 1 points down, and 0.5 is painted at 45
    // degrees.
    void setTurn(double turn)
    {
        m_turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Moves the origin to the centre for the rotation and back again; otherwise the arrow
        // would swing around the widget's top left corner.
        painter.translate(centre);
        painter.rotate(90.0 * m_turn);
        painter.translate(-centre);
        appIcons::paint(painter, QRectF(rect()), appIcons::chevronRight,
                        PelorandThemeContext::colorScheme(this).onSurfaceVariant,
                        kDetailsArrowSize);
    }

private:
    double m_turn = 0;
};

// The zone under the header: the collapsed text or the preview, cross-fading into each other
// while the zone's height moves from the old page's to the new one's.
class BodyZone final : public ToggleZone {
public:
    BodyZone(QWidget* parent)
        : ToggleZone(parent)
        , m_switcher(new CrossFadeSwitcher(DetailsEmbedCard::kToggleAnimationMs, this))
        , m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("details-embed-body"));
        // The zone sets its own height in refit, so the layout around it must not stretch or
        // squeeze it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_switcher->installEventFilter(this);
        m_animation->setDuration(DetailsEmbedCard::kToggleAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        // Each step stores how far the change has come and refits the zone, which derives its
        // height from that number.
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toDouble();
            refit();
        });
    }

    CrossFadeSwitcher* switcher() const { return m_switcher; }

    void addPage(QWidget* page)
    {
        m_switcher->addPage(page);
        // Watched for layout requests, so that the zone follows a page whose content grows or
        // shrinks.
        page->installEventFilter(this);
    }

    // Shows the page; animated only when the zone is on screen.
    void showPage(int index)
    {
        if (index != m_switcher->currentIndex()) {
            // Read before the page is switched. During a running animation this is the height
            // reached so far, so a quick second click starts from there without a jump.
            m_from = height();
            m_switcher->setCurrentIndex(index);
            m_animation->stop();
            if (isVisible()) {
                m_progress = 0;
                m_animation->start();
            } else {
                // Off screen there is nothing to animate, and a progress of 1 makes the refit
                // below take the new page's full height at once.
                m_progress = 1;
            }
        }
        refit();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The target is computed anew on each call, so a page that changes height during the
        // animation is still met exactly at its end.
        const int to = pageHeight(width);
        if (m_progress >= 1) {
            return to;
        }
        // Moving from 20 to 120 at a progress of 0.25 gives 20 + 100 * 0.25 = 45.
        return int(std::lround(m_from + (to - m_from) * m_progress));
    }
    QSize sizeHint() const override
    {
        // Before the first layout the zone may have no width; the switcher's preferred width then
        // stands in for the height calculation.
        const int width = this->width() > 0 ? this->width() : m_switcher->sizeHint().width();
        return {m_switcher->sizeHint().width(), heightForWidth(width)};
    }
    // The width may shrink to nothing, but the height is held, so a narrow card wraps its text and
    // does not cut it.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ToggleZone::resizeEvent(event);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A page that changed its size (the preview's editor grows with its body) asks the
        // zone to fit it.
        // The request comes before the page's own layout has taken the change: fit after it.
        if (event->type() == QEvent::LayoutRequest && watched != this && !m_refitQueued) {
            // Several requests arriving before the queued call runs are answered by one refit.
            m_refitQueued = true;
            // Queued on this object, so the call is dropped if the zone is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before fitting, so a request that arises from the fitting itself can
                    // queue another round.
                    m_refitQueued = false;
                    refit();
                },
                Qt::QueuedConnection);
        }
        return ToggleZone::eventFilter(watched, event);
    }

private:
    // The height the current page wants at this width, or 0 without a page. Pages with wrapping
    // text depend on the width; others give their preferred height.
    int pageHeight(int width) const
    {
        const QWidget* page = m_switcher->currentPage();
        if (!page) {
            return 0;
        }
        return page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    }
    void place()
    {
        // The page keeps its own height and is clipped while the zone is lower.
        m_switcher->setGeometry(0, 0, width(), std::max(height(), pageHeight(width())));
    }
    // Places the switcher explicitly as well: when the zone's height stays the same no resize
    // event comes, yet the page's own height may have changed.
    void refit()
    {
        setFixedHeight(heightForWidth(width()));
        updateGeometry();
        place();
    }

    CrossFadeSwitcher* m_switcher;
    QVariantAnimation* m_animation;
    // 1 means at rest, where the height is simply the page's; anything lower blends from m_from.
    double m_progress = 1;
    int m_from = 0;
    bool m_refitQueued = false;
};

} // namespace details_embed_card_parts

// The expansion is read from m_data, because the parameter has already been moved from at that
// point.
DetailsEmbedCard::DetailsEmbedCard(PelorandDetailsEmbedData data, bool readOnly,
                                   DetailsEmbedCardServices services, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_readOnly(readOnly)
    , m_expanded(m_data.initiallyExpanded)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("composer-details-embed"));

    m_header = new details_embed_card_parts::ToggleZone(this);
    m_header->setObjectName(QStringLiteral("details-embed-header"));
    m_header->setOnClick([this] { toggleExpanded(); });
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_arrow = new details_embed_card_parts::Arrow(m_header);
    m_arrow->setObjectName(QStringLiteral("details-embed-arrow"));
    // Set directly, so a card that opens expanded shows its arrow turned down without an
    // animation.
    m_arrow->setTurn(m_expanded ? 1 : 0);
    header->addWidget(m_arrow);
    m_summary = new QLabel(m_header);
    m_summary->setObjectName(QStringLiteral("details-embed-summary"));
    m_summary->setWordWrap(true);
    m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A blank summary keeps its room: the buttons stay at the right end.
    QSizePolicy summaryPolicy = m_summary->sizePolicy();
    // A hidden label would otherwise give up its stretch in the row, and the buttons would slide
    // to the left.
    summaryPolicy.setRetainSizeWhenHidden(true);
    m_summary->setSizePolicy(summaryPolicy);
    header->addWidget(m_summary, 1);
    // Read-only cards get neither button, which is why other methods test these pointers before
    // using them.
    if (!m_readOnly) {
        m_edit = new QPushButton(QStringLiteral("编辑"), m_header);
        m_edit->setObjectName(QStringLiteral("details-embed-edit-button"));
        setButtonVariant(m_edit, ButtonVariant::text);
        m_edit->setAutoDefault(false);
        m_edit->setCursor(Qt::PointingHandCursor);
        connect(m_edit, &QPushButton::clicked, this,
                [this] { detach(editDetails(), this, QStringLiteral("edit a collapsible note")); });
        header->addWidget(m_edit);
        m_remove = new QToolButton(m_header);
        m_remove->setObjectName(QStringLiteral("details-embed-remove-button"));
        m_remove->setToolTip(QStringLiteral("移除折叠说明"));
        m_remove->setAccessibleName(QStringLiteral("移除折叠说明"));
        m_remove->setAutoRaise(true);
        m_remove->setFixedSize(kDetailsRemoveButtonSize, kDetailsRemoveButtonSize);
        m_remove->setIconSize(QSize(kDetailsIconSize, kDetailsIconSize));
        m_remove->setCursor(Qt::PointingHandCursor);
        setButtonVariant(m_remove, ButtonVariant::text);
        // Stays hidden until setOnRemove supplies something for it to do.
        m_remove->hide();
        connect(m_remove, &QToolButton::clicked, this, [this] {
            if (m_onRemove) {
                m_onRemove();
            }
        });
        header->addWidget(m_remove);
    }
    if (m_readOnly) {
        // As high as the header with its buttons.
        m_header->setMinimumHeight(kDetailsRemoveButtonSize);
    }

    m_body = new details_embed_card_parts::BodyZone(this);
    m_body->setOnClick([this] { toggleExpanded(); });
    m_hint = new QLabel(QStringLiteral("点击展开查看内容"));
    m_hint->setObjectName(QStringLiteral("details-embed-collapsed-hint"));
    m_hint->setWordWrap(true);
    // The order of adding fixes the page numbers used throughout: 0 is the hint, 1 the preview.
    m_body->addPage(m_hint);
    m_preview = new DetailsBodyPreview(m_data.bodyDeltaJson, QStringLiteral("当前还没有补充内容。"),
                                       m_services.body);
    m_body->addPage(m_preview);
    m_body->showPage(m_expanded ? 1 : 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kDetailsCardPadding, kDetailsCardPadding - 4, kDetailsCardPadding,
                               kDetailsCardPadding);
    layout->setSpacing(6);
    layout->addWidget(m_header);
    layout->addWidget(m_body);

    m_arrowAnimation = new QVariantAnimation(this);
    m_arrowAnimation->setDuration(kToggleAnimationMs);
    m_arrowAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Start and end values are set for each run in toggleExpandedView, as they depend on the
    // direction and on where the arrow stands.
    connect(m_arrowAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_arrow->setTurn(value.toDouble()); });

    showSummary();
    followTheme(this, [this] { applyStyle(); });
}

DetailsEmbedCard::~DetailsEmbedCard() = default;

double DetailsEmbedCard::arrowTurn() const
{
    return m_arrow->turn();
}

// An empty handler hides the button again. On a read-only card the handler is stored, but there is
// no button to call it.
void DetailsEmbedCard::setOnRemove(std::function<void()> handler)
{
    m_onRemove = std::move(handler);
    if (m_remove) {
        m_remove->setVisible(bool(m_onRemove));
    }
}

void DetailsEmbedCard::setData(const PelorandDetailsEmbedData& data)
{
    // Compares the two records before the old one is overwritten. A new body or summary with an
    // unchanged flag leaves the card as the user last folded it.
    const bool flagChanged = data.initiallyExpanded != m_data.initiallyExpanded;
    m_data = data;
    showSummary();
    m_preview->setBody(m_data.bodyDeltaJson);
    // When the card's own toggle comes back as a record, the view already matches the flag, so the
    // animation is not started a second time.
    if (flagChanged && m_expanded != m_data.initiallyExpanded) {
        toggleExpandedView(m_data.initiallyExpanded);
    }
}

// Moves the view first and reports afterwards. The report is a copy of the record with the new
// expansion; m_data keeps the old flag until setData is called. This works on read-only cards too.
void DetailsEmbedCard::toggleExpanded()
{
    const bool expanded = !m_expanded;
    toggleExpandedView(expanded);
    if (m_onChanged) {
        m_onChanged(m_data.copyWith({.initiallyExpanded = expanded}));
    }
}

// Changes the view without reporting, which lets setData use it without sending the record
// straight back out.
void DetailsEmbedCard::toggleExpandedView(bool expanded)
{
    m_expanded = expanded;
    m_body->showPage(expanded ? 1 : 0);
    m_arrowAnimation->stop();
    if (isVisible()) {
        // Starting from the present turn lets a click halfway through reverse the arrow smoothly:
        // at 0.4 it goes back to 0 from 0.4, not from 1.
        m_arrowAnimation->setStartValue(m_arrow->turn());
        m_arrowAnimation->setEndValue(expanded ? 1.0 : 0.0);
        m_arrowAnimation->start();
    } else {
        m_arrow->setTurn(expanded ? 1.0 : 0.0);
    }
}

// Opens the sheet on a copy of the record and waits for it. The card may be deleted in the
// meantime, for instance when its embed is removed, so the callbacks given to the sheet hold a
// guarded pointer.
QCoro::Task<> DetailsEmbedCard::editDetails()
{
    const QPointer<DetailsEmbedCard> self(this);
    DetailsEditSheetSetup setup;
    setup.data = m_data;
    // Asked for at saving time. A living card gives its latest record with the expansion now on
    // view; if the card has gone, the record from the opening is used.
    setup.currentRecord = [self, data = m_data] {
        if (!self) {
            return data;
        }
        return self->m_data.copyWith({.initiallyExpanded = self->m_expanded});
    };
    // A picture picked after the card has gone goes nowhere. The sheet that holds this function
    // may close while the picker is open, so the wait reads only the coroutine's own copy.
    setup.pickImage = [self]() -> QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> {
        const QPointer<DetailsEmbedCard> card = self;
        if (!card || !card->m_onPickImage) {
            co_return std::nullopt;
        }
        // The handler is called on the card, but its task is kept in this coroutine, so the wait
        // itself needs nothing from the card.
        auto picking = card->m_onPickImage();
        std::optional<PelorandImagePlaceholderEmbedData> picked = co_await std::move(picking);
        if (!card) {
            co_return std::nullopt;
        }
        co_return picked;
    };
    setup.services = m_services.body;
    setup.preferences = m_services.preferences;
    setup.emotionCatalog = m_services.emotionCatalog;
    auto editing = showDetailsEditSheet(this, std::move(setup));
    const std::optional<PelorandDetailsEmbedData> saved = co_await std::move(editing);
    // The guard is tested before any member is read, since the wait may have outlived the card. A
    // dismissed sheet gives no record and reports nothing.
    if (!self || !saved) {
        co_return;
    }
    if (m_onChanged) {
        // The saved record is handed out and not stored here; the card shows it once setData
        // delivers it.
        m_onChanged(*saved);
    }
}

void DetailsEmbedCard::showSummary()
{
    // Trimmed for display alone, so a summary of spaces counts as blank and hides the label while
    // the record keeps the text as it was typed.
    const QString summary = m_data.summary.trimmed();
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());
}

void DetailsEmbedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), kDetailsCardRadius);
}

// The icons are drawn in theme colours, so they are made again here along with the fonts and text
// colours whenever the theme hook calls.
void DetailsEmbedCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont summary = PelorandThemeContext::font(this, TextRole::titleMedium);
    summary.setWeight(QFont::Bold);
    m_summary->setFont(summary);
    setTextColor(m_summary, scheme.onSurface);
    m_hint->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_hint, scheme.onSurfaceVariant);
    if (m_edit) {
        m_edit->setIcon(appIcons::icon(appIcons::pencil, scheme.primary, 18));
    }
    if (m_remove) {
        m_remove->setIcon(
            appIcons::icon(appIcons::deleteIcon, scheme.onSurfaceVariant, kDetailsIconSize));
    }
}
