/*
 * Draws a poll as a rounded card with a title, small chips and one row per option. The constructor
 * builds the parts that stay (title, chip box, option box and perhaps a remove button), and
 * rebuild() fills them from m_data. setData() swaps m_data and calls rebuild() again, but only
 * when the poll differs. Colours and fonts are read from the theme inside followTheme callbacks or
 * while painting, so no colour is stored in the card.
 */
#include "widgets/composer/cards/vote_placeholder_embed_card.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/cards/embed_card_button.h"
#include "widgets/vote/vote_picture_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kVoteCardRadius = 12;
constexpr int kVoteBadgeSide = 22;

// The option's number in a small round badge.
class VoteOptionNumberBadge final : public QWidget {
public:
    VoteOptionNumberBadge(int number, QWidget* parent)
        : QWidget(parent)
        , m_number(number)
    {
        setFixedSize(kVoteBadgeSide, kVoteBadgeSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The disc is filled without an outline; the pen is set again below, because the digits
        // are drawn with it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawEllipse(rect());
        painter.setPen(scheme.onSecondaryContainer);
        QFont font = PelorandThemeContext::font(this, TextRole::labelMedium);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The ink is a pointer to a ColorScheme member rather than a colour, so each run of the callback
// reads that colour from the scheme then in force.
QLabel* voteCardLabel(const QString& text, TextRole role, QColor ColorScheme::*ink, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Poll text is typed by the user: as plain text, any markup in it is shown as written and not
    // interpreted by QLabel.
    label->setTextFormat(Qt::PlainText);
    followTheme(label, [label, role, ink] {
        label->setFont(PelorandThemeContext::font(label, role));
        setTextColor(label, PelorandThemeContext::colorScheme(label).*ink);
    });
    return label;
}

// One row of a normal poll.
QWidget* textVoteOptionPreview(int index, const PelorandVoteOptionEmbedData& option,
                               QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("composer-vote-option-") + QString::number(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The index counts from 0 and the badge from 1: the row named composer-vote-option-0 shows the
    // number 1.
    layout->addWidget(new VoteOptionNumberBadge(index + 1, row), 0, Qt::AlignTop);
    auto* text = voteCardLabel(VotePlaceholderEmbedCard::optionText(option), TextRole::bodyMedium,
                               &ColorScheme::onSurface, row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

// One row of an image poll.
QWidget* imageVoteOptionPreview(int index, const PelorandVoteOptionEmbedData& option,
                                ImageLoader* loader, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("composer-vote-option-") + QString::number(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* thumbnail = new VotePictureTile(loader, VotePlaceholderEmbedCard::thumbnailSide, row);
    thumbnail->setObjectName(QStringLiteral("composer-vote-option-") + QString::number(index) +
                             QStringLiteral("-thumbnail"));
    // An option without a picture still gets its tile, with an empty source.
    thumbnail->setSource(option.imageUrl.value_or(QString()));
    layout->addWidget(thumbnail, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(voteCardLabel(QStringLiteral("选项 ") + QString::number(index + 1),
                                   TextRole::labelMedium, &ColorScheme::onSurfaceVariant, row));
    auto* text = voteCardLabel(VotePlaceholderEmbedCard::optionText(option), TextRole::bodyMedium,
                               &ColorScheme::onSurface, row);
    text->setWordWrap(true);
    texts->addWidget(text);
    // A missing label and one made of blanks both come out empty here, and neither gets a caption.
    const QString label = text::trimmed(option.imageLabel.value_or(QString()));
    if (!label.isEmpty()) {
        // One line, cut with an ellipsis where it does not fit.
        auto* caption =
            new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, row);
        caption->setObjectName(QStringLiteral("composer-vote-option-label"));
        caption->setDisplayText(label);
        // The caption may be cut to one line, so the tooltip carries the whole label.
        caption->setToolTip(label);
        texts->addWidget(caption);
    }
    // Takes up the spare height beside a taller thumbnail, which keeps the texts together at the
    // top.
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

VotePlaceholderEmbedCard::VotePlaceholderEmbedCard(const PelorandVoteEmbedData& data, bool readOnly,
                                                   std::function<void()> onRemove,
                                                   ImageLoader* loader, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_loader(loader)
{
    setObjectName(QStringLiteral("composer-vote-embed"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 8, 14);
    column->setSpacing(10);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("composer-vote-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_chips = new QWidget(this);
    // Installs itself as the layout of m_chips; rebuild() fetches it again through
    // m_chips->layout().
    new FlowLayout(m_chips, 6, 6);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(8);
    headings->addWidget(m_title);
    headings->addWidget(m_chips);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addLayout(headings, 1);
    // Otherwise m_remove stays null, and removeButton() returns null.
    if (!readOnly && onRemove) {
        m_remove = makeEmbedCardButton(appIcons::deleteIcon, QStringLiteral("移除投票"),
                                       QStringLiteral("composer-vote-remove-button"), this);
        connect(m_remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
        header->addWidget(m_remove, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    m_options = new QWidget(this);
    auto* options = new QVBoxLayout(m_options);
    // The right margin of 6 adds to the card's own 8 to make 14, equal to the left margin. The
    // header has only the 8, so the remove button sits closer to the edge than the option texts
    // do.
    options->setContentsMargins(0, 0, 6, 0);
    options->setSpacing(8);
    column->addWidget(m_options);
    followTheme(this, [this] { applyStyle(); });
    // Comes after the title, both boxes and their layouts exist, since rebuild() uses them without
    // a null check.
    rebuild();
}

QString VotePlaceholderEmbedCard::titleText(const PelorandVoteEmbedData& data)
{
    const QString title = text::trimmed(data.title);
    return title.isEmpty() ? QStringLiteral("未命名投票") : title;
}

QStringList VotePlaceholderEmbedCard::chipTexts(const PelorandVoteEmbedData& data)
{
    QStringList chips{
        data.type == PelorandVoteType::image ? QStringLiteral("图片投票")
                                             : QStringLiteral("普通投票"),
        QString::number(data.options.size()) + QStringLiteral(" 个选项"),
    };
    // The limit comes from the normalising getter and not from a raw field. A limit of 1 reads
    // "单选", one of 3 reads "最多 3 项".
    const int limit = data.normalizedUserOptionLimit();
    chips.append(limit == 1
                     ? QStringLiteral("单选")
                     : QStringLiteral("最多 ") + QString::number(limit) + QStringLiteral(" 项"));
    // Tests whether a deadline is set, not whether it is above zero. Without one the list has
    // three chips; with 7 days a fourth reads "7 天后截止".
    if (data.deadlineDays) {
        chips.append(QString::number(*data.deadlineDays) + QStringLiteral(" 天后截止"));
    }
    return chips;
}

QString VotePlaceholderEmbedCard::optionText(const PelorandVoteOptionEmbedData& option)
{
    const QString text = text::trimmed(option.text);
    return text.isEmpty() ? QStringLiteral("未填写选项内容") : text;
}

void VotePlaceholderEmbedCard::setData(const PelorandVoteEmbedData& data)
{
    // An equal poll returns early, which spares deleting and making again every chip, row and
    // thumbnail.
    if (data == m_data) {
        return;
    }
    m_data = data;
    rebuild();
}

void VotePlaceholderEmbedCard::rebuild()
{
    m_title->setText(titleText(m_data));
    QLayout* chips = m_chips->layout();
    // takeAt() hands over the layout item, and deleting an item does not delete its widget, so
    // both are deleted, the widget first while the item can still name it. The loop ends when the
    // emptied layout returns null.
    while (QLayoutItem* item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    PillBadge::Look look;
    look.role = TextRole::labelSmall;
    look.paddingX = 8;
    look.paddingY = 4;
    for (const QString& text : chipTexts(m_data)) {
        auto* chip = new PillBadge(text, look, m_chips);
        chip->setObjectName(QStringLiteral("composer-vote-meta-chip"));
        chips->addWidget(chip);
    }
    QLayout* options = m_options->layout();
    while (QLayoutItem* item = options->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The poll's type picks the kind of row for the whole list. The index becomes part of the
    // row's object name and, plus one, the number shown. An empty list leaves the box without
    // rows.
    for (int i = 0; i < m_data.options.size(); ++i) {
        options->addWidget(
            m_data.type == PelorandVoteType::image
                ? imageVoteOptionPreview(i, m_data.options.at(i), m_loader, m_options)
                : textVoteOptionPreview(i, m_data.options.at(i), m_options));
    }
}

void VotePlaceholderEmbedCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont title = PelorandThemeContext::font(this, TextRole::titleMedium);
    title.setWeight(QFont::Bold);
    m_title->setFont(title);
    setTextColor(m_title, scheme.onSurface);
    // Only the title is styled here. The border and background are read from the scheme in
    // paintEvent(), so a repaint is enough to renew them.
    update();
}

void VotePlaceholderEmbedCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    // A pen 1 wide is centred on its path, so the path is drawn in by half a pixel. On a card 300
    // wide it runs from 0.5 to 299.5 and the stroke covers 0 to 300, with nothing cut off at the
    // edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kVoteCardRadius,
                            kVoteCardRadius);
}
