/*
 * Asks for a caption in a window-modal dialog and hands the text back through a coroutine.
 * showImageCaptionDialog() opens the dialog and waits for it to finish; save() stores the text in
 * m_answer, and the coroutine reads it after it resumes. Meanwhile the field's height follows its
 * text: changes of document size, the theme hook and a timer started on showing all lead to
 * fitFieldToText().
 */
#include "widgets/composer/cards/image_caption_dialog.h"

#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/theme_hook.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCaptionFieldWidth = 360;
constexpr int kCaptionFieldMinimumWidth = 240;
constexpr int kCaptionMinimumLines = 2;
constexpr int kCaptionMaximumLines = 10;
// The style's padding inside a text field's border.
constexpr int kCaptionFieldPadding = 7;

// A field that asks for its usual width; the dialog narrows it only where the window is.
class CaptionField final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override
    {
        return {kCaptionFieldWidth, QPlainTextEdit::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {kCaptionFieldMinimumWidth, minimumHeight()}; }
    // The height of one line as laid out: characters of a fallback font (Chinese in a Latin
    // font) can make lines taller than the font's own line spacing.
    double laidOutLineHeight() const
    {
        // Sums the pixel heights of all blocks, then divides by the number of wrapped lines. Two
        // lines of 17 and 23 pixels give 20, which wins over a font spacing of 17.
        double height = 0;
        for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
            height += blockBoundingRect(block).height();
        }
        const double lines = document()->documentLayout()->documentSize().height();
        const double fontLine = QFontMetricsF(font()).lineSpacing();
        return lines > 0 ? std::max(fontLine, height / lines) : fontLine;
    }
};

} // namespace

ImageCaptionDialog::ImageCaptionDialog(const QString& initialCaption, QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("composer-image-caption-dialog"));
    setWindowTitle(QStringLiteral("图片说明"));
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    setCardColor(blendOver(scheme.surface, scheme.surfaceTint, 0.11));

    m_title = new QLabel(QStringLiteral("图片说明"), card());
    m_title->setObjectName(QStringLiteral("composer-image-caption-title"));
    m_title->setTextFormat(Qt::PlainText);
    cardLayout()->addWidget(m_title);

    m_field = new CaptionField(card());
    m_field->setObjectName(QStringLiteral("composer-image-caption-field"));
    m_field->setPlaceholderText(QStringLiteral("可选：补一句图片说明"));
    m_field->setTabChangesFocus(true);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->setPlainText(initialCaption);
    m_field->moveCursor(QTextCursor::End);
    // Wrapping counts too: a narrower field breaks the text into more lines and so changes the
    // document size. The initial text is already set here, so its fit comes from the later calls.
    connect(m_field->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ImageCaptionDialog::fitFieldToText);
    cardLayout()->addWidget(m_field);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消"), card());
    cancel->setObjectName(QStringLiteral("composer-image-caption-cancel-button"));
    setButtonVariant(cancel, ButtonVariant::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), card());
    saveButton->setObjectName(QStringLiteral("composer-image-caption-save-button"));
    setButtonVariant(saveButton, ButtonVariant::filled);
    connect(saveButton, &QPushButton::clicked, this, &ImageCaptionDialog::save);
    actions->addWidget(saveButton);
    for (QPushButton* button : {cancel, saveButton}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
    }
    cardLayout()->addLayout(actions);

    followTheme(this, [this] {
        applyStyle();
        fitFieldToText();
    });
}

// Fixes the field's height to its text, held between two and ten lines. Three lines of 20 pixels
// with a document margin of 4 make 68; before showing, a frame width of 1 adds 2 * (1 + 7) = 16,
// so the field becomes 84 high.
void ImageCaptionDialog::fitFieldToText()
{
    // A plain text document counts its height in lines of wrapped text.
    const double lines = std::clamp(m_field->document()->documentLayout()->documentSize().height(),
                                    double(kCaptionMinimumLines), double(kCaptionMaximumLines));
    const double text = lines * static_cast<CaptionField*>(m_field)->laidOutLineHeight() +
                        2 * m_field->document()->documentMargin();
    // The frame, border and padding around the text, as laid out once shown.
    const int around = m_field->isVisible() ? m_field->height() - m_field->viewport()->height()
                                            : 2 * (m_field->frameWidth() + kCaptionFieldPadding);
    const int height = int(std::ceil(text)) + around;
    // A new fixed height makes the layout run again, so an unchanged one is left alone.
    if (m_field->minimumHeight() != height || m_field->maximumHeight() != height) {
        m_field->setFixedHeight(height);
    }
}

void ImageCaptionDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Once laid out, the frame around the text is known.
    QTimer::singleShot(0, this, &ImageCaptionDialog::fitFieldToText);
}

void ImageCaptionDialog::save()
{
    // Stored before accept(), which ends the dialog: whoever is waiting must find the answer
    // there. On reject it stays unset, while an empty text still counts as an answer.
    m_answer = m_field->toPlainText();
    accept();
}

void ImageCaptionDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
}

// The caption comes by value because the coroutine outlives the caller's arguments; context is
// used only before the first wait.
QCoro::Task<std::optional<QString>> showImageCaptionDialog(QWidget* context, QString initialCaption)
{
    auto* dialog = new ImageCaptionDialog(initialCaption, context);
    dialog->open();
    const QPointer<ImageCaptionDialog> guard(dialog);
    const std::optional<int> code = co_await DialogFinishWaiter::wait(dialog);
    // The dialog is a child of context and may be destroyed with it during the wait; the guard is
    // then null and nothing of the dialog may be read.
    if (!guard) {
        co_return std::nullopt;
    }
    std::optional<QString> answer;
    // An empty code compares unequal to Accepted, so a wait without a result gives no answer.
    if (code == QDialog::Accepted) {
        answer = guard->answer();
    }
    // Deferred, since this may be running inside the dialog's own finishing signal; the answer is
    // already copied out.
    guard->deleteLater();
    co_return answer;
}
