/*
 * Lets a user edit the summary and body of a details record on a private copy. The constructor
 * loads the body into its own document and builds the editor, embed views and toolbar over that
 * one document, so typing and toolbar insertions meet there. Saving merges the two edited parts
 * into the caller's current record and emits it; the copy taken at opening serves to tell whether
 * anything changed. The views over the document must be torn down before it is.
 */
#include "widgets/composer/details/details_edit_sheet_content.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/details_body_insertions.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/cards/unsupported_embed_builder.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/embed_host.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBodyInnerSpacing = 12;
constexpr double kBodyBoxRadius = 12;
// Serves both as the document's margin and, twice, in the computed height; the two must agree or
// the text is cut off or left with a gap.
constexpr int kSummaryPadding = 8;

// The summary's field: as tall as its text, one line at least, without scroll bars.
class DetailsSummaryEdit final : public QPlainTextEdit {
public:
    explicit DetailsSummaryEdit(QWidget* parent)
        : QPlainTextEdit(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setTabChangesFocus(true);
        document()->setDocumentMargin(kSummaryPadding);
        // Refits on edits; the resize handler covers the other case, where a new width wraps the
        // same text into a different number of lines.
        connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight()
    {
        // The plain text layout counts lines, not pixels.
        int lines = 0;
        // Sums the wrapped lines of the paragraphs. A block without a layout, or not laid out yet,
        // counts as one line, so the field does not collapse before its first layout.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        }
        // Three lines with a spacing of 20 and a frame of 1 give 3 * 20 + 2 * 8 + 2 * 1 = 78.
        const int height = std::max(1, lines) * fontMetrics().lineSpacing() + 2 * kSummaryPadding +
                           2 * frameWidth();
        // Setting the height brings another resize event, which calls this again; the test ends
        // that round as soon as the height fits.
        if (height != this->height()) {
            setFixedHeight(height);
        }
    }
};

// The rounded, outlined box of the body's editor; the outline takes the primary colour while the
// editor has the focus.
class DetailsBodyBox final : public QWidget {
public:
    DetailsBodyBox(QWidget* editor, QWidget* parent)
        : QWidget(parent)
        , m_editor(editor)
    {}

    // The box does not receive the editor's focus events itself, so it filters them to learn when
    // its outline has to be redrawn.
    void watch(QWidget* focusTarget) { focusTarget->installEventFilter(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        const bool focused = m_editor && m_editor->hasFocus();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = focused ? 2 : 1;
        painter.setPen(QPen(focused ? scheme.primary : scheme.outline, width));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the path moves in by half the pen's width: 1 when
        // focused, 0.5 otherwise. Without it the outer half would be clipped at the widget's edge.
        const double inset = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                kBodyBoxRadius, kBodyBoxRadius);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Asks for a repaint and lets the event go on; paintEvent looks up the focus itself, so no
        // state is kept here.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_editor;
};

} // namespace

DetailsEditSheetContent::DetailsEditSheetContent(DetailsEditSheetSetup setup, QWidget* parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
    , m_body(std::make_unique<ComposerDocumentController>())
{
    setObjectName(QStringLiteral("details-editor-sheet"));
    m_body->setDelta(m_setup.data.bodyDeltaJson);
    // Taken back from the document rather than from the setup, so that whatever the document
    // changes while reading the body does not count as an edit in hasUnsavedChanges.
    m_openedBody = m_body->delta();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("details-editor-sheet-scrollable"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);

    m_title = new QLabel(QStringLiteral("编辑折叠说明"), column);
    items->addWidget(m_title);

    auto* summaryGroup = new QVBoxLayout;
    summaryGroup->setSpacing(4);
    m_summaryLabel = new QLabel(QStringLiteral("折叠标题"), column);
    summaryGroup->addWidget(m_summaryLabel);
    m_summary = new DetailsSummaryEdit(column);
    m_summary->setObjectName(QStringLiteral("details-editor-summary-field"));
    m_summary->setAccessibleName(QStringLiteral("折叠标题"));
    m_summary->setPlaceholderText(QStringLiteral("输入折叠标题"));
    m_summary->setPlainText(m_setup.data.summary);
    m_summaryLabel->setBuddy(m_summary);
    summaryGroup->addWidget(m_summary);
    items->addLayout(summaryGroup);

    m_note = new QLabel(
        QStringLiteral("折叠内容（支持富文本、图片、骰子等，历史视频或投票内容会安全保留）"),
        column);
    m_note->setWordWrap(true);
    items->addWidget(m_note);

    // The body's editor scrolls inside its box; the editor keeps its caret in sight there.
    auto* bodyScroll = new QScrollArea;
    bodyScroll->setObjectName(QStringLiteral("details-editor-body-scroll"));
    bodyScroll->setWidgetResizable(true);
    bodyScroll->setFrameShape(QFrame::NoFrame);
    bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(kBodyInnerSpacing, kBodyInnerSpacing, kBodyInnerSpacing,
                                   kBodyInnerSpacing);
    m_edit = new ComposerTextEdit(m_body.get(), page);
    m_edit->setObjectName(QStringLiteral("details-editor-body-edit"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setPlaceholder(QStringLiteral("输入折叠内容"));
    m_edit->setAccessibleName(QStringLiteral("折叠内容"));
    // Not read-only, unlike the preview's. One instance is shared between the body builders and
    // the host's fallback.
    auto unsupported = std::make_shared<UnsupportedEmbedBuilder>(false);
    m_edit->embedHost()->setBuilders(
        buildDetailsBodyEmbedBuilders(m_body.get(), unsupported, false, m_setup.services),
        unsupported);
    pageLayout->addWidget(m_edit);
    pageLayout->addStretch(1);
    bodyScroll->setWidget(page);
    bodyScroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    auto* box = new DetailsBodyBox(m_edit, column);
    box->setObjectName(QStringLiteral("details-editor-body-box"));
    box->watch(m_edit);
    auto* boxLayout = new QVBoxLayout(box);
    // Inside the outline.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->addWidget(bodyScroll);
    m_box = box;
    items->addWidget(m_box);

    QuillComposerToolbarActions actions;
    // The toolbar's actions hold a guarded pointer and do nothing once this widget has gone.
    const QPointer<DetailsEditSheetContent> self(this);
    actions.onInsertDivider = [self] {
        if (self) {
            self->insertBodyDivider();
        }
    };
    actions.onPickImage = [self] {
        if (self) {
            // The pick takes a while, so the coroutine is started here and left to finish by
            // itself.
            detach(self->insertBodyImage(), self, QStringLiteral("insert an image into a note"));
        }
    };
    actions.onInsertDice = [self] {
        if (self) {
            self->insertBodyDice();
        }
    };
    m_toolbar = new QuillComposerToolbar(m_body.get(), std::move(actions), m_setup.preferences,
                                         m_setup.emotionCatalog, column);
    m_toolbar->keepFocusIn(m_edit);
    items->addWidget(m_toolbar);
    items->addStretch(1);
    m_scroll->setWidget(column);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("details-editor-save-button"));
    setButtonVariant(m_save, ButtonVariant::filled);
    m_save->setAutoDefault(false);
    m_save->setCursor(Qt::PointingHandCursor);
    // The record is put together at the moment of the click, so it holds the latest text.
    connect(m_save, &QPushButton::clicked, this, [this] { Q_EMIT saveRequested(savedRecord()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(m_scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    // Gives the box a valid size before any window is known: a height of 0 is raised to the lower
    // limit of 180. The sheet's watcher then calls again with the real height.
    fitToWindowHeight(0);
    followTheme(this, [this] { applyStyle(); });
}

DetailsEditSheetContent::~DetailsEditSheetContent()
{
    // The toolbar works on m_body and sits inside m_scroll, so it is disposed of while both still
    // exist. Leaving the scroll view to QWidget's own cleanup would be too late, because m_body, a
    // member, is destroyed before that.
    m_toolbar->dispose();
    // The views over the body go before the body.
    delete m_scroll;
}

void DetailsEditSheetContent::fitToWindowHeight(int windowHeight)
{
    const int height = detailsEditSheet::bodyBoxHeight(windowHeight);
    m_box->setFixedHeight(height);
    // A click anywhere in the box lands in the editor.
    m_edit->setMinimumContentHeight(height - 2 - 2 * kBodyInnerSpacing);
}

PelorandDetailsEmbedData DetailsEditSheetContent::savedRecord() const
{
    // Starts from the caller's present record, so a field this sheet does not edit, such as the
    // expansion, keeps its latest value. Without a callback the record from the opening is used.
    PelorandDetailsEmbedData record =
        m_setup.currentRecord ? m_setup.currentRecord() : m_setup.data;
    record.summary = m_summary->toPlainText();
    record.bodyDeltaJson = m_body->delta();
    return record;
}

bool DetailsEditSheetContent::hasUnsavedChanges() const
{
    // Compares contents, not edit history: text typed and then deleted again leaves nothing to ask
    // about. Both sides are measured against the opening state, not against currentRecord.
    return m_summary->toPlainText() != m_setup.data.summary || m_body->delta() != m_openedBody;
}

void DetailsEditSheetContent::insertBodyDivider()
{
    details_body_insertions::insertBodyDivider(*m_body);
}

void DetailsEditSheetContent::insertBodyDice()
{
    details_body_insertions::insertBodyDice(*m_body);
}

// Waits for the picked image and puts it into the body. The sheet may be closed while the picker
// is open, which destroys this widget and its document, so the guarded pointer lives in the
// coroutine and is tested before any member is used again.
QCoro::Task<> DetailsEditSheetContent::insertBodyImage()
{
    if (!m_setup.pickImage) {
        co_return;
    }
    const QPointer<DetailsEditSheetContent> self(this);
    // With no handler set the function has already returned, so the call below has a target.
    auto picking = m_setup.pickImage();
    const std::optional<PelorandImagePlaceholderEmbedData> image = co_await std::move(picking);
    if (!self || !image) {
        co_return;
    }
    details_body_insertions::insertBodyImage(*m_body, *image);
}

// Runs through the theme hook set up at the end of the constructor, when the labels and the field
// it styles exist.
void DetailsEditSheetContent::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::titleLarge));
    setTextColor(m_title, scheme.onSurface);
    m_summaryLabel->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    setTextColor(m_summaryLabel, scheme.onSurfaceVariant);
    m_summary->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    m_note->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_note, scheme.onSurfaceVariant);
}
