/*
 * Frames the composer's text edit, connects its embed cards to the owner's callbacks and keeps a
 * copy of the controller's last selection. The constructor sets up the edit, then installBuilders
 * wraps the callbacks in small lambdas and gives them to the embed builders. A card's change
 * therefore travels from its builder through a lambda to the owner, while a tap beside a card ends
 * in updateBoundarySelection, which moves the caret through the controller. The outline depends on
 * the edit's focus, which the box learns about through an event filter.
 */
#include "widgets/composer/quill_composer_editor.h"

#include "models/composer/quill_draft_utils.h"
#include "theme/pelorand_theme_context.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/cards/card_link_embed_builder.h"
#include "widgets/composer/cards/dice_embed_builder.h"
#include "widgets/composer/cards/divider_embed_builder.h"
#include "widgets/composer/cards/image_placeholder_embed_builder.h"
#include "widgets/composer/cards/unsupported_embed_builder.h"
#include "widgets/composer/cards/video_placeholder_embed_builder.h"
#include "widgets/composer/cards/vote_embed_builder.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/details/details_embed_builder.h"
#include "widgets/composer/embeds/embed_host.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kEditorBoxRadius = 12;

} // namespace

// The controller must not be null here, as its selection is read in the initialiser list. It is
// held in a QPointer afterwards, so later uses can notice that it has gone.
QuillComposerEditor::QuillComposerEditor(ComposerDocumentController* controller,
                                         QuillComposerEditorCallbacks callbacks,
                                         const QString& placeholder, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_callbacks(std::move(callbacks))
    , m_edit(new ComposerTextEdit(controller, this))
    , m_lastSelection(controller->selection())
{
    setObjectName(QStringLiteral("quill-composer-editor"));
    // No minimum of its own: the box's layout takes the edit's height, at least the minimum
    // content height, so that the box grows with the document in the page's scroll area.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_edit->setObjectName(QStringLiteral("composer-text-edit"));
    m_edit->setPlaceholder(placeholder);
    // The spacing above and below is taken off, so that edit and margins together reach the
    // minimum: 260 - 2 * 16 = 228.
    m_edit->setMinimumContentHeight(kMinimumHeight - 2 * kInnerSpacing);
    m_edit->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInnerSpacing, kInnerSpacing, kInnerSpacing, kInnerSpacing);
    layout->addWidget(m_edit);
    // A box taller than the text keeps the text at its top.
    layout->addStretch(1);
    // Runs after m_callbacks has been filled, because the loader, settings and other services are
    // read from it while the builders are made.
    installBuilders();
    connect(controller, &ChangeNotifier::changed, this, [this] {
        // The controller's notification does not say what changed, so the selection is compared
        // before the copy is replaced.
        if (m_controller && !(m_controller->selection() == m_lastSelection)) {
            m_lastSelection = m_controller->selection();
        }
    });
}

QuillComposerEditor::~QuillComposerEditor() = default;

void QuillComposerEditor::installBuilders()
{
    // The lambdas below hold this guarded pointer instead of a bare this, so a call that arrives
    // after the editor is destroyed does nothing. They look the callback up in m_callbacks when
    // called and skip an empty one.
    const QPointer<QuillComposerEditor> self(this);
    const auto remove = [self](qsizetype offset) {
        if (self && self->m_callbacks.onRemoveEmbed) {
            self->m_callbacks.onRemoveEmbed(offset);
        }
    };
    // Unlike the other lambdas, this one stays within the editor: a tap only moves the caret and
    // the focus.
    const auto tap = [self](qsizetype offset, bool before) {
        if (self) {
            self->updateBoundarySelection(offset, before);
        }
    };
    const auto updateCardLink = [self](qsizetype offset, const PelorandCardLinkEmbedData& data) {
        if (self && self->m_callbacks.onUpdateCardLinkEmbed) {
            self->m_callbacks.onUpdateCardLinkEmbed(offset, data);
        }
    };
    const auto updateDice = [self](qsizetype offset, const PelorandDiceEmbedData& data) {
        if (self && self->m_callbacks.onUpdateDiceEmbed) {
            self->m_callbacks.onUpdateDiceEmbed(offset, data);
        }
    };
    const auto updateImage = [self](qsizetype offset,
                                    const PelorandImagePlaceholderEmbedData& data) {
        if (self && self->m_callbacks.onUpdateImagePlaceholderEmbed) {
            self->m_callbacks.onUpdateImagePlaceholderEmbed(offset, data);
        }
    };
    const auto updateDetails = [self](qsizetype offset, const PelorandDetailsEmbedData& data) {
        if (self && self->m_callbacks.onUpdateDetailsEmbed) {
            self->m_callbacks.onUpdateDetailsEmbed(offset, data);
        }
    };
    const auto pickForDetails =
        [self]() -> QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> {
        // With no editor or no picker the task finishes with no image, the same type of result a
        // picker can give.
        if (!self || !self->m_callbacks.onPickImageForDetailsEmbed) {
            co_return std::nullopt;
        }
        // self is not used after the wait below, so the editor may be destroyed while the picker
        // is still open.
        auto picking = self->m_callbacks.onPickImageForDetailsEmbed();
        co_return co_await std::move(picking);
    };
    DetailsEmbedCardServices detailsServices;
    detailsServices.body = {m_callbacks.imageLoader, m_callbacks.settings,
                            m_callbacks.videoEngines};
    detailsServices.preferences = m_callbacks.preferences;
    detailsServices.emotionCatalog = m_callbacks.emotionCatalog;
    // Kept in a variable because the same builder is used twice: as the last entry of the list and
    // as the separate fallback argument of setBuilders.
    auto unsupported = std::make_shared<UnsupportedEmbedBuilder>(false, remove);
    // In the editor's order; the first whose key matches builds the embed.
    std::vector<std::shared_ptr<ComposerEmbedBuilder>> builders{
        std::make_shared<DividerEmbedBuilder>(remove, tap),
        std::make_shared<DetailsEmbedBuilder>(updateDetails, remove, tap, pickForDetails,
                                              detailsServices),
        std::make_shared<DiceEmbedBuilder>(updateDice, remove, tap),
        std::make_shared<CardLinkEmbedBuilder>(updateCardLink, remove, tap),
        std::make_shared<ImagePlaceholderEmbedBuilder>(
            updateImage, remove, tap, m_callbacks.imageLoader, m_callbacks.settings),
        std::make_shared<VideoPlaceholderEmbedBuilder>(
            remove, tap, m_callbacks.findAttachmentById, m_callbacks.attachmentChanges,
            VideoPlaceholderEmbedCard::Services{m_callbacks.imageLoader, m_callbacks.settings,
                                                m_callbacks.videoEngines, nullptr}),
        std::make_shared<VoteEmbedBuilder>(remove, tap, m_callbacks.imageLoader),
        unsupported,
    };
    m_edit->embedHost()->setBuilders(std::move(builders), unsupported);
}

void QuillComposerEditor::updateBoundarySelection(qsizetype offset, bool before)
{
    // With the controller gone there is no text to search, and the focus stays where it is.
    if (!m_controller) {
        return;
    }
    // The caret is worked out from the current text, since the neighbouring line ends depend on
    // what surrounds the embed. The helper also returns an affinity, which is passed on with the
    // offset.
    const QString text = m_controller->plainText();
    const ComposerCollapsedSelection caret = before
                                                 ? collapsedSelectionBeforeBlockEmbed(offset, text)
                                                 : collapsedSelectionAfterBlockEmbed(offset, text);
    m_edit->setFocus(Qt::MouseFocusReason);
    m_controller->setSelection(ComposerSelection::collapsed(caret.offset, caret.affinity));
}

void QuillComposerEditor::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const bool focused = m_edit->hasFocus();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = focused ? 2 : 1;
    painter.setPen(QPen(focused ? scheme.primary : scheme.outline, width));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so moving the path in by half the width keeps it inside
    // the box: 1 pixel for the focused width of 2, 0.5 for the width of 1.
    const double inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kEditorBoxRadius,
                            kEditorBoxRadius);
}

bool QuillComposerEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The outline belongs to this widget, not to the edit that gains or loses the focus, so the
    // box has to ask for its own repaint.
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    // The base result lets the event go on to the edit; returning true here would keep focus
    // changes from it.
    return QWidget::eventFilter(watched, event);
}
