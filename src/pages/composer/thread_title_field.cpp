/*
 * Lays a spoiler chip over a line edit and keeps the typed text clear of it. No layout manages the
 * chip, so placeChip positions it by hand after a spoiler change and on a resize. The chip's own
 * hidden flag is the sole record of the spoiler state.
 */
#include "pages/composer/thread_title_field.h"

#include "pages/composer/thread_title_spoiler_prefix.h"
#include "widgets/common/outlined_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Where the field's text starts, and the gap after the chip.
constexpr int kTitleTextStart = 12;
constexpr int kTitleChipGap = 6;

} // namespace

ThreadTitleField::ThreadTitleField(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new OutlinedTextField(QStringLiteral("主贴标题"), QString(), this);
    m_field->setObjectName(QStringLiteral("create_thread_title_field"));
    m_field->lineEdit()->setPlaceholderText(QStringLiteral("输入标题"));
    m_field->lineEdit()->setAccessibleName(QStringLiteral("主贴标题"));
    layout->addWidget(m_field);
    m_chip = new ThreadTitleSpoilerPrefix(m_field);
    m_chip->hide();
    setFocusProxy(m_field);
}

QLineEdit* ThreadTitleField::lineEdit() const
{
    return m_field->lineEdit();
}

bool ThreadTitleField::isSpoilerShown() const
{
    // Not isVisible, which is also false while a parent is unshown and would make setSpoiler
    // misread the state.
    return !m_chip->isHidden();
}

void ThreadTitleField::setSpoiler(bool spoiler)
{
    if (spoiler == isSpoilerShown()) {
        return;
    }
    m_chip->setVisible(spoiler);
    // A chip 40 wide gives a left margin of 46; switching off restores 0.
    lineEdit()->setTextMargins(spoiler ? m_chip->width() + kTitleChipGap : 0, 0, 0, 0);
    placeChip();
}

void ThreadTitleField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChip();
}

void ThreadTitleField::placeChip()
{
    const QRect edit = lineEdit()->geometry();
    m_chip->move(kTitleTextStart, edit.center().y() - m_chip->height() / 2 + 1);
    m_chip->raise();
}
