/*
 * Builds the composer's toolbar and turns its clicks into edits on the document controller or
 * calls to the host's callbacks. The constructor creates the button rows first, recording the
 * toggles in m_toggles, and connects the controller's signals afterwards, because refreshState
 * relies on those buttons. From then on edits flow one way: a click formats through the
 * controller, and the controller's signals bring refreshState back to repaint the buttons from the
 * selection's style. Dialogs and sheets run as detached coroutines, so code that resumes or is
 * called back later holds QPointers instead of bare ones.
 */
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "theme/color/color_text.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/composer/composer_block_embed_insertion.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_document_format.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/height_reveal.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/emotions/composer_emotion_picker_sheet.h"
#include "widgets/composer/toolbar/composer_quill_color_picker_dialog.h"
#include "widgets/composer/toolbar/composer_toolbar_button.h"
#include "widgets/composer/toolbar/composer_toolbar_expand_toggle.h"
#include "widgets/composer/toolbar/composer_toolbar_link_flow.h"
#include "widgets/composer/toolbar/unsupported_format_warning_dialog.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

namespace {

constexpr double kToolbarRadius = 16;
constexpr int kToolbarPadding = 12;
constexpr int kToolbarButtonGap = 4;
// Upper bound for the indent buttons; the lower bound, 0, is written as no indent attribute.
constexpr int kToolbarMaxIndent = 8;

// One sequence for every toolbar of the process.
qint64 emotionAttachmentSequence = 0;

QString buttonName(const QString& name)
{
    return QStringLiteral("composer-toolbar-") + name + QStringLiteral("-button");
}

QWidget* makeButtonRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, kToolbarButtonGap, kToolbarButtonGap);
    flow->setContentsMargins(0, 0, 0, 0);
    // The buttons wrap, so the row's height depends on its width, and the size policy below says
    // so to the enclosing layout.
    flow->setBalancesRows(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    return row;
}

// Takes the keyboard focus away from whatever holds it, as the dialogs' openers do first.
void releaseFocus()
{
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

std::optional<QColor> colorOf(const Json& value)
{
    // A style without the attribute, or with a value that is not a string, gives no colour, and
    // the button then shows no swatch.
    if (!value.is_string()) {
        return std::nullopt;
    }
    return tryParseColorValue(json::toQString(value.get<std::string>()));
}

} // namespace

QuillComposerToolbar::QuillComposerToolbar(ComposerDocumentController* controller,
                                           QuillComposerToolbarActions actions,
                                           PreferencesStore* preferences,
                                           ComposerEmotionCatalogController* emotionCatalog,
                                           QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_actions(std::move(actions))
    , m_warningPreference(preferences)
    , m_emotionCatalog(emotionCatalog)
{
    setObjectName(QStringLiteral("quill-composer-toolbar"));
    // The wrapping rows inside make the toolbar's own height depend on its width too.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kToolbarPadding, kToolbarPadding / 2, kToolbarPadding,
                               kToolbarPadding);
    layout->setSpacing(kToolbarButtonGap);

    auto* header = new QHBoxLayout;
    m_title = new QLabel(QStringLiteral("编辑工具"), this);
    m_title->setObjectName(QStringLiteral("composer-toolbar-title"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title);
    header->addStretch(1);
    // Undo and redo stand together in the header, never wrapped away from the other buttons
    // onto a row of their own.
    auto* history = new QWidget(this);
    history->setObjectName(QStringLiteral("composer-toolbar-history"));
    // The layout has to exist before buildHistory runs, since addButton reaches it through
    // row->layout().
    auto* historyRow = new QHBoxLayout(history);
    historyRow->setContentsMargins(0, 0, 0, 0);
    historyRow->setSpacing(kToolbarButtonGap);
    buildHistory(history);
    header->addWidget(history);
    m_toggle = new ComposerToolbarExpandToggle(this);
    connect(m_toggle, &QAbstractButton::clicked, this, &QuillComposerToolbar::toggleExpanded);
    header->addWidget(m_toggle);
    layout->addLayout(header);

    QWidget* strip = makeButtonRow(this);
    strip->setObjectName(QStringLiteral("composer-toolbar-strip"));
    buildStrip(strip);
    layout->addWidget(strip);

    // Created without a parent because it goes to HeightReveal below, which shows it at a height
    // that follows the openness.
    QWidget* panel = makeButtonRow(nullptr);
    panel->setObjectName(QStringLiteral("composer-toolbar-expanded-panel"));
    buildExpandedPanel(panel);
    m_reveal = new HeightReveal(panel, this);
    m_panelFade = new QGraphicsOpacityEffect(panel);
    // Starts transparent to match m_expanded being false; the animation's callback raises height
    // and opacity together from here.
    m_panelFade->setOpacity(0);
    panel->setGraphicsEffect(m_panelFade);
    layout->addWidget(m_reveal);
    m_revealAnimation = new QVariantAnimation(this);
    m_revealAnimation->setDuration(kExpandAnimationMs);
    m_revealAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                const double openness = value.toDouble();
                m_reveal->setOpenness(openness);
                m_panelFade->setOpacity(openness);
                // Drawn straight once settled, not through the effect's pixmap.
                m_panelFade->setEnabled(openness < 1);
            });

    // Without a controller nothing is connected and refreshState returns at once, so the buttons
    // keep their initial look. Undo and redo availability has signals of its own, and they lead to
    // the same refresh.
    if (controller) {
        connect(controller, &ChangeNotifier::changed, this, &QuillComposerToolbar::refreshState);
        connect(controller, &ComposerDocumentController::canUndoChanged, this,
                &QuillComposerToolbar::refreshState);
        connect(controller, &ComposerDocumentController::canRedoChanged, this,
                &QuillComposerToolbar::refreshState);
    }
    followTheme(this, [this] { applyStyle(); });
    // The first refresh shows the state the controller already has, as the signals report later
    // changes alone.
    refreshState();
}

QuillComposerToolbar::~QuillComposerToolbar()
{
    dispose();
}

void QuillComposerToolbar::keepFocusIn(QWidget* editor)
{
    // A press gives the focus to the nearest widget around the pressed one that takes it on a
    // click; the toolbar takes it and hands it straight to the editor.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(editor);
}

void QuillComposerToolbar::dispose()
{
    // The destructor calls this as well, so the flag keeps the owned catalogue controller from
    // being disposed twice after an explicit call. It also stops openEmotionPicker from opening a
    // sheet afterwards.
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    if (m_ownedEmotionCatalogController) {
        m_ownedEmotionCatalogController->dispose();
    }
}

ComposerToolbarButton* QuillComposerToolbar::addButton(QWidget* row, appIcons::Glyph glyph,
                                                       const QString& tooltip, const QString& name,
                                                       std::function<void()> action)
{
    // The row is the button's parent and owns it, so the returned pointer is for later updates and
    // must not be deleted by the caller.
    auto* button = new ComposerToolbarButton(glyph, tooltip, buttonName(name), row);
    row->layout()->addWidget(button);
    // An empty action still yields a button, just one that does nothing when clicked. Callers that
    // want no button at all have to test the action before calling.
    if (action) {
        connect(button, &QAbstractButton::clicked, this,
                [action = std::move(action)] { action(); });
    }
    return button;
}

void QuillComposerToolbar::addToggle(QWidget* row, appIcons::Glyph glyph, const QString& tooltip,
                                     const QString& name, const QString& attribute,
                                     const Json& value)
{
    auto* button = addButton(row, glyph, tooltip, name,
                             [this, attribute, value] { toggleAttribute(attribute, value); });
    // refreshState compares this same attribute and value with the selection's style, so what a
    // click sets and what lights the button cannot drift apart.
    m_toggles.push_back({button, json::toStd(attribute), value});
}

void QuillComposerToolbar::buildStrip(QWidget* strip)
{
    addButton(strip, appIcons::emoticonOutline, QStringLiteral("表情"), QStringLiteral("emotion"),
              [this] { openEmotionPicker(); });
    addToggle(strip, appIcons::formatBold, QStringLiteral("加粗"), QStringLiteral("bold"),
              QStringLiteral("bold"), true);
    addToggle(strip, appIcons::formatItalic, QStringLiteral("斜体"), QStringLiteral("italic"),
              QStringLiteral("italic"), true);
    // Both heading buttons share the attribute "header" and differ in value. With the cursor in a
    // level 2 heading, pressing heading 1 finds 2 rather than 1, so it writes 1 and replaces the
    // level instead of clearing it. The list and alignment buttons work the same way.
    addToggle(strip, appIcons::formatHeader1, QStringLiteral("标题 1"), QStringLiteral("header-1"),
              QStringLiteral("header"), 1);
    addToggle(strip, appIcons::formatHeader2, QStringLiteral("标题 2"), QStringLiteral("header-2"),
              QStringLiteral("header"), 2);
    addToggle(strip, appIcons::formatUnderline, QStringLiteral("下划线"),
              QStringLiteral("underline"), QStringLiteral("underline"), true);
    addToggle(strip, appIcons::formatStrikethroughVariant, QStringLiteral("删除线"),
              QStringLiteral("strike"), QStringLiteral("strike"), true);
    addToggle(strip, appIcons::formatListNumbered, QStringLiteral("有序列表"),
              QStringLiteral("ordered-list"), QStringLiteral("list"), "ordered");
    addToggle(strip, appIcons::formatListBulleted, QStringLiteral("无序列表"),
              QStringLiteral("bullet-list"), QStringLiteral("list"), "bullet");
    addToggle(strip, appIcons::formatAlignLeft, QStringLiteral("左对齐"),
              QStringLiteral("align-left"), QStringLiteral("align"), "left");
    addToggle(strip, appIcons::formatAlignCenter, QStringLiteral("居中"),
              QStringLiteral("align-center"), QStringLiteral("align"), "center");
    addToggle(strip, appIcons::formatAlignRight, QStringLiteral("右对齐"),
              QStringLiteral("align-right"), QStringLiteral("align"), "right");
    // The two colour buttons are kept in members because they are not toggles: refreshState gives
    // them a swatch rather than an active state.
    m_textColor = addButton(strip, appIcons::formatColorText, QStringLiteral("文字颜色"),
                            QStringLiteral("text-color"), [this] { openColorPicker(false); });
    m_backgroundColor =
        addButton(strip, appIcons::formatColorFill, QStringLiteral("背景颜色"),
                  QStringLiteral("background-color"), [this] { openColorPicker(true); });
    addButton(strip, appIcons::minus, QStringLiteral("分割线"), QStringLiteral("divider"),
              m_actions.onInsertDivider);
    addButton(strip, appIcons::image, QStringLiteral("图片"), QStringLiteral("image"),
              m_actions.onPickImage);
    addButton(strip, appIcons::linkVariant, QStringLiteral("链接"), QStringLiteral("link"),
              [this] { openLinkEditor(); });
    // The test runs once, while the strip is built, so a callback supplied later would not add a
    // button.
    if (m_actions.onOpenVotePanel) {
        addButton(strip, appIcons::chartBar, QStringLiteral("投票"), QStringLiteral("vote"),
                  m_actions.onOpenVotePanel);
    }
    if (m_actions.onInsertVideo) {
        addButton(strip, appIcons::video, QStringLiteral("视频"), QStringLiteral("video"),
                  m_actions.onInsertVideo);
    }
}

void QuillComposerToolbar::buildHistory(QWidget* row)
{
    // The controller is checked at the click, not at construction, because the QPointer turns null
    // if the controller is destroyed first.
    m_undo = addButton(row, appIcons::undo, QStringLiteral("撤销"), QStringLiteral("undo"), [this] {
        if (m_controller) {
            m_controller->undo();
        }
    });
    m_redo = addButton(row, appIcons::redo, QStringLiteral("重做"), QStringLiteral("redo"), [this] {
        if (m_controller) {
            m_controller->redo();
        }
    });
}

void QuillComposerToolbar::buildExpandedPanel(QWidget* panel)
{
    addButton(panel, appIcons::formatClear, QStringLiteral("清除格式"),
              QStringLiteral("clear-format"), [this] { clearFormat(); });
    addToggle(panel, appIcons::formatQuoteOpen, QStringLiteral("引用"),
              QStringLiteral("blockquote"), QStringLiteral("blockquote"), true);
    addButton(panel, appIcons::formatIndentIncrease, QStringLiteral("增加缩进"),
              QStringLiteral("indent-increase"), [this] { indentSelection(true); });
    addButton(panel, appIcons::formatIndentDecrease, QStringLiteral("减少缩进"),
              QStringLiteral("indent-decrease"), [this] { indentSelection(false); });
    // Tested here so that the button is left out; runBlockEmbedInsertion tests again, which also
    // covers the dice button's action.
    if (m_actions.onInsertDetails) {
        addButton(panel, appIcons::unfoldMoreHorizontal, QStringLiteral("折叠说明"),
                  QStringLiteral("details"),
                  [this] { runBlockEmbedInsertion(m_actions.onInsertDetails); });
    }
    addButton(panel, appIcons::diceMultipleOutline, QStringLiteral("骰子"), QStringLiteral("dice"),
              [this] { runBlockEmbedInsertion(m_actions.onInsertDice); });
}

void QuillComposerToolbar::runBlockEmbedInsertion(const std::function<void()>& action)
{
    // A touch platform first takes the focus from the editor so that its keyboard closes; on
    // the desktop the action only runs.
    if (action) {
        action();
    }
}

void QuillComposerToolbar::formatSelection(const QString& attribute, const Json& value)
{
    if (!m_controller) {
        return;
    }
    // The selection is read at the moment of the edit. An invalid one changes nothing; when start
    // equals end, format is called with length 0.
    const ComposerSelection selection = m_controller->selection();
    if (!selection.isValid()) {
        return;
    }
    m_controller->format(selection.start(), selection.end() - selection.start(), attribute, value);
}

void QuillComposerToolbar::toggleAttribute(const QString& attribute, const Json& value)
{
    if (!m_controller) {
        return;
    }
    // Pressing a button whose exact value is already set sends null, which removes the attribute;
    // otherwise its value is written. With "list" at "ordered", the numbered button clears it and
    // the bullet button changes it to "bullet".
    const bool set = json::member(m_controller->selectionStyle(), json::toStd(attribute)) == value;
    formatSelection(attribute, set ? Json() : value);
}

void QuillComposerToolbar::clearFormat()
{
    if (!m_controller) {
        return;
    }
    // Held as a copy, since the formatting in the loop changes the selection's style and must not
    // alter the object being walked.
    const Json style = m_controller->selectionStyle();
    if (!style.is_object() || style.empty()) {
        return;
    }
    // One group makes a single undo step of the whole clearing: a style with bold and list takes
    // two format calls but one undo.
    m_controller->beginEditGroup();
    for (const auto& [key, value] : style.items()) {
        formatSelection(json::toQString(key), Json());
    }
    m_controller->endEditGroup();
}

void QuillComposerToolbar::indentSelection(bool increase)
{
    if (!m_controller) {
        return;
    }
    const ComposerSelection selection = m_controller->selection();
    if (!selection.isValid()) {
        return;
    }
    // Each line moves from its own indent.
    const QTextDocument* document = m_controller->document();
    std::vector<std::pair<qsizetype, int>> lines;
    // The walk begins at the line that contains the start, even when the selection begins in its
    // middle, and takes in lines up to the end position. A line that starts exactly at the end
    // counts: a selection from 0 to 5 includes a line starting at 5.
    for (QTextBlock block = document->findBlock(int(selection.start())); block.isValid();
         block = block.next()) {
        if (block.position() > selection.end()) {
            break;
        }
        const int indent = composer_document_format::indentOf(
            composer_document_format::lineAttributes(block.blockFormat()));
        // Clamped to the range 0 to 8, so a line at 8 stays there on increase and one at 0 on
        // decrease. Lines at 2 and 5 become 3 and 6, keeping their difference.
        lines.emplace_back(block.position(),
                           std::clamp(indent + (increase ? 1 : -1), 0, kToolbarMaxIndent));
    }
    // The new indents are gathered before anything is formatted, so the walk above does not run
    // over blocks that are being changed. The group makes one undo step for the lines together.
    m_controller->beginEditGroup();
    for (const auto& [position, indent] : lines) {
        // Length 0 at the line's start addresses the line itself. An indent of 0 is sent as null,
        // so the attribute disappears: a line at 1 that is decreased ends with none.
        m_controller->format(position, 0, QStringLiteral("indent"),
                             indent > 0 ? Json(indent) : Json());
    }
    m_controller->endEditGroup();
}

void QuillComposerToolbar::openColorPicker(bool isBackground)
{
    releaseFocus();
    const QPointer<ComposerDocumentController> controller = m_controller;
    // The dialog reads and writes the style through these two callbacks. They capture the guarded
    // controller and not the toolbar, so they depend on the controller's lifetime alone.
    ComposerSelectionFormatting formatting{
        [controller](const QString& attribute) -> Json {
            return controller ? json::member(controller->selectionStyle(), json::toStd(attribute))
                              : Json();
        },
        [controller](const QString& attribute, const Json& value) {
            if (!controller) {
                return;
            }
            // Read when a colour is applied, so the colour goes to the selection of that moment
            // rather than the one at opening.
            const ComposerSelection selection = controller->selection();
            if (selection.isValid()) {
                controller->format(selection.start(), selection.end() - selection.start(),
                                   attribute, value);
            }
        }};
    detach(showComposerQuillColorPickerDialog(this, std::move(formatting), isBackground), this,
           QStringLiteral("pick a colour"));
}

void QuillComposerToolbar::openLinkEditor()
{
    detach(openComposerLinkEditor(this, m_controller), this, QStringLiteral("edit a link"));
}

void QuillComposerToolbar::toggleExpanded()
{
    m_expanded = !m_expanded;
    m_toggle->setExpanded(m_expanded);
    m_revealAnimation->stop();
    // Starting from the present openness lets a click during the animation reverse it without a
    // jump: closing at 0.6 runs from 0.6 to 0. The duration stays the same for the shorter way.
    m_revealAnimation->setStartValue(m_reveal->openness());
    m_revealAnimation->setEndValue(m_expanded ? 1.0 : 0.0);
    m_revealAnimation->start();
    // Comes after m_expanded is set, because the warning's coroutine gives up when the panel is
    // not open.
    if (m_expanded) {
        detach(showUnsupportedFormatWarningIfNeeded(), this,
               QStringLiteral("show the format warning"));
    }
}

QCoro::Task<> QuillComposerToolbar::showUnsupportedFormatWarningIfNeeded()
{
    if (m_hasShownUnsupportedFormatWarning || m_isShowingUnsupportedFormatWarning) {
        co_return;
    }
    if (m_warningPreference.isDismissed()) {
        co_return;
    }
    // Leaves before the flags are set, so a toolbar that is not visible does not use up its one
    // warning and a later opening can still show it.
    if (!m_expanded || !isVisible()) {
        co_return;
    }
    // Both flags are set before the wait, so closing and reopening the panel while the dialog is
    // up does not start a second one.
    m_hasShownUnsupportedFormatWarning = true;
    m_isShowingUnsupportedFormatWarning = true;
    const QPointer<QuillComposerToolbar> self(this);
    const bool doNotShowAgain = co_await showUnsupportedFormatWarningDialog(this);
    // The toolbar may be destroyed during the dialog; members must not be touched until this check
    // has passed.
    if (!self) {
        co_return;
    }
    m_isShowingUnsupportedFormatWarning = false;
    if (doNotShowAgain) {
        m_warningPreference.dismiss();
    }
}

void QuillComposerToolbar::openEmotionPicker()
{
    if (m_disposed) {
        return;
    }
    ComposerEmotionCatalogController* catalog = resolveEmotionCatalogController();
    // The editor gives up the keyboard while the sheet is over it.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    // The sheet calls back for picked emotions while it is open, and the guard makes a pick do
    // nothing once the toolbar is gone.
    QPointer<QuillComposerToolbar> self(this);
    // The dereference holds because resolveEmotionCatalogController creates a controller when it
    // has none to return.
    detach(showComposerEmotionPickerSheet(*catalog, this,
                                          [self](const ComposerEmotion& emotion) {
                                              if (self) {
                                                  self->insertEmotion(emotion);
                                              }
                                          }),
           this, QStringLiteral("show the emotion picker"));
}

ComposerEmotionCatalogController* QuillComposerToolbar::resolveEmotionCatalogController()
{
    // A given controller wins while it exists. The QPointer turns null if it is destroyed, and the
    // toolbar then falls back to one of its own.
    if (m_emotionCatalog) {
        return m_emotionCatalog;
    }
    // Made once and reused, so reopening the picker gets the same controller.
    if (!m_ownedEmotionCatalogController) {
        m_ownedEmotionCatalogController = std::make_unique<ComposerEmotionCatalogController>();
    }
    return m_ownedEmotionCatalogController.get();
}

QString QuillComposerToolbar::createEmotionAttachmentId()
{
    using namespace std::chrono;
    const qint64 micros =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // The sequence separates ids made within the same microsecond, which the time alone could not.
    ++emotionAttachmentSequence;
    return QStringLiteral("emotion-attachment-%1-%2").arg(micros).arg(emotionAttachmentSequence);
}

void QuillComposerToolbar::insertEmotion(const ComposerEmotion& emotion)
{
    if (!m_controller) {
        return;
    }
    PelorandImagePlaceholderEmbedData image;
    // A fresh id is made on each insertion, so picking the same emotion twice gives two distinct
    // attachments.
    image.attachmentId = createEmotionAttachmentId();
    image.label = emotion.title;
    image.sourceUrl = emotion.url;
    composer_block_embed_insertion::insertBlockEmbedWithLineBreaks(
        *m_controller, QuillOp::embed(QString(quill_embed_keys::kImagePlaceholder),
                                      json::toStd(image.toJsonString())));
}

void QuillComposerToolbar::refreshState()
{
    if (!m_controller) {
        return;
    }
    // One snapshot of the style serves the toggles and both swatches, so they describe the same
    // selection.
    const Json style = m_controller->selectionStyle();
    for (const Toggle& toggle : m_toggles) {
        // The value must match as well as the attribute: with "align" at "center", of the three
        // alignment buttons just the centre one lights.
        toggle.button->setActive(json::member(style, toggle.attribute) == toggle.value);
    }
    m_textColor->setSwatch(colorOf(json::member(style, "color")));
    m_backgroundColor->setSwatch(colorOf(json::member(style, "background")));
    m_undo->setEnabled(m_controller->canUndo());
    m_redo->setEnabled(m_controller->canRedo());
}

void QuillComposerToolbar::applyStyle()
{
    // Runs through followTheme, taking font and colour from the theme each time; bold is put back
    // because the theme's font replaces the label's whole font.
    QFont title = PelorandThemeContext::font(this, TextRole::titleSmall);
    title.setBold(true);
    m_title->setFont(title);
    setTextColor(m_title, PelorandThemeContext::colorScheme(this).onSurface);
}

void QuillComposerToolbar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    // The 1-pixel border is centred on its path, so the half-pixel inset keeps it inside the
    // widget: on the left the path lies at 0.5 and the line covers 0 to 1.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kToolbarRadius,
                            kToolbarRadius);
}
