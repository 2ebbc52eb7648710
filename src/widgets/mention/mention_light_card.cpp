/*
 * Builds a whole card from one light item in the constructor, adding the parts from top to bottom
 * to the column of the card shell. The header and the count box are there for every item, while
 * the unavailable banner and the quote block depend on what the mentionText helpers and the record
 * return. Texts go through those helpers before they reach a label. The card keeps its own copy of
 * the item, and the quote's link taps pass through it as its own signal.
 */
#include "widgets/mention/mention_light_card.h"

#include "models/mention/mention_texts.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/rounded_cover_image.h"
#include "widgets/common/theme_hook.h"
#include "widgets/mention/mention_expandable_html_section.h"
#include "widgets/mention/mention_expandable_text_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Each avatar starts 24 to the right of the one before it, 36 less this overlap.
constexpr int kAvatarOverlap = 12;

// The highlighted box "共 N 个人偶点亮了".
class LightCountBox final : public QWidget {
public:
    LightCountBox(qint64 count, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("mention-light-count"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addWidget(new GlyphIcon(
            appIcons::thumbUp, 18, [](const ColorScheme& s) { return s.primary; }, this));
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("mention-light-count-text"));
        label->setTextFormat(Qt::RichText);
        // Only the number comes from the record, and it is an integer. Its colour is written
        // into the text, so the text is written again when the theme changes.
        followTheme(label, [label, count] {
            const QString primary = PelorandThemeContext::colorScheme(label).primary.name();
            // One arg() call fills both places in a single pass, so neither value is searched for
            // placeholders of the other.
            label->setText(QStringLiteral("共<span style=\"font-size:large; font-weight:700; "
                                          "color:%1\">%2</span>个人偶点亮了")
                               .arg(primary, QString::number(count)));
        });
        row->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint, so unlike the text above it needs no theme hook,
        // only a repaint.
        painter.setBrush(withAlpha(PelorandThemeContext::colorScheme(this).primaryContainer, 0.45));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

MentionLightCard::MentionLightCard(const MentionLight& light, ImageLoader* loader,
                                   AppSettingsViewModel* settings, QWidget* parent)
    : MentionCardShell(parent)
    , m_light(light)
{
    setObjectName(QStringLiteral("mention-light-card-%1").arg(light.id));
    QVBoxLayout* column = this->column();

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* avatars = new QWidget(this);
    avatars->setObjectName(QStringLiteral("mention-light-avatars"));
    // Capped at kMaxAvatars: five operators give three avatars, and avatarCount() reports 3.
    m_avatarCount = int(std::min<qsizetype>(kMaxAvatars, light.operators.size()));
    // Three avatars take 36 + 2 * 24 = 84 and one takes 36. Zero needs its own case, since the
    // formula would give 36 - 24 = 12; the place of one avatar is kept instead, so the names do
    // not shift left.
    const int rowWidth = m_avatarCount == 0
                             ? kAvatarSize
                             : kAvatarSize + (m_avatarCount - 1) * (kAvatarSize - kAvatarOverlap);
    avatars->setFixedSize(rowWidth, kAvatarSize);
    for (int i = 0; i < m_avatarCount; ++i) {
        const Operator& op = light.operators.at(i);
        // An operator without a picture address gets an empty URL and still takes its place in the
        // row, with the account icon as the fallback.
        auto* avatar = new RoundedCoverImage(loader, op.avatarUrl().value_or(QUrl()),
                                             appIcons::accountOutline, avatars);
        avatar->setObjectName(QStringLiteral("mention-light-avatar-%1").arg(i));
        avatar->setRadius(kAvatarSize / 2.0);
        avatar->setFallbackSize(20);
        // Placed by hand because a box layout would not let the pictures overlap. Later children
        // are stacked higher, so each avatar covers the right edge of the one before it.
        avatar->setGeometry(i * (kAvatarSize - kAvatarOverlap), 0, kAvatarSize, kAvatarSize);
    }
    header->addWidget(avatars, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* operators = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this);
    operators->setObjectName(QStringLiteral("mention-light-operators"));
    operators->setWeight(QFont::Bold);
    // The names are made from the whole item, not from the capped number of avatars.
    operators->setDisplayText(text::singleLine(mentionText::operatorsText(light)));
    names->addWidget(operators);
    auto* time = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
    time->setObjectName(QStringLiteral("mention-light-time"));
    time->setDisplayText(mentionText::lightTimeText(light));
    names->addWidget(time);
    header->addLayout(names, 1);
    column->addLayout(header);

    // The helper returns a reason only when there is one to show; without it the count box follows
    // the header directly.
    if (const auto reason = mentionText::lightUnavailableText(light.post)) {
        column->addWidget(new MentionUnavailableBanner(*reason, this));
    }
    column->addWidget(new LightCountBox(light.lightNum, this));
    // The reply's text closes to four lines with a text link below. That style builds no fade, so
    // the empty colour is never used.
    m_content = new MentionExpandableTextSection(
        mentionText::sanitizePostContent(light.post.content), 4, TextRole::bodyLarge, 1.5,
        MentionExpandableTextStyle::textLink, {}, this);
    column->addWidget(m_content);

    // A missing quote and an empty one are treated alike: no block is added and m_quote stays
    // null.
    const QString quoteInfo = light.post.quoteInfo.value_or(QString());
    if (!quoteInfo.isEmpty()) {
        auto* block = new MentionQuoteBlock(this);
        // The reason stands in place of the quote, so the quoted text is not built at all. quote()
        // is null in this case too, and callers have to check it even when the record has a quote.
        if (const auto reason = mentionText::quoteUnavailableText(light.post)) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new GlyphIcon(
                appIcons::eyeOff, 16, [](const ColorScheme& s) { return s.onSurfaceVariant; },
                block));
            auto* label =
                new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 1, block);
            label->setObjectName(QStringLiteral("mention-quote-unavailable"));
            label->setDisplayText(*reason);
            row->addWidget(label, 1);
            block->column()->addLayout(row);
        } else {
            m_quote = new MentionExpandableHtmlSection(mentionText::quoteHtml(quoteInfo), loader,
                                                       settings, block);
            // Signal to signal: the card sends the link on unchanged and leaves opening it to
            // whoever listens.
            connect(m_quote, &MentionExpandableHtmlSection::linkTapped, this,
                    &MentionLightCard::linkTapped);
            block->column()->addWidget(m_quote);
        }
        column->addWidget(block);
    }
    column->addWidget(new MentionThreadSource(light.title, this));
}
