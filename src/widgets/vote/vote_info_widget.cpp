/*
 * Turns a poll into a title and a wrapping row of pills. pillFacts() decides which pills there are
 * and what they say; setVote() throws the old badges away and builds new ones from those facts, so
 * it can be called again whenever the poll changes. The constructor only builds the empty frame
 * and then fills it through setVote() as well.
 */
#include "widgets/vote/vote_info_widget.h"

#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kPillHeight = 26;

// One pill before it becomes a widget. The key ends up in the object name, as in
// "vote-pill-limit", and error selects the error colours.
struct PillFacts {
    QString key;
    appIcons::Glyph glyph;
    QString label;
    bool error = false;
};

// Gives the limit, users and votes pills in every case, then at most one about the end; the list
// order is the order on screen.
QList<PillFacts> pillFacts(const Vote& vote)
{
    QList<PillFacts> pills;
    // A limit of 1 reads "单选", a limit of 3 reads "最多3项".
    pills.append({QStringLiteral("limit"), appIcons::formatListChecks,
                  vote.userOptionLimit == 1
                      ? QStringLiteral("单选")
                      : QStringLiteral("最多%1项").arg(vote.userOptionLimit)});
    pills.append({QStringLiteral("users"), appIcons::accountMultipleOutline,
                  QStringLiteral("%1人参与").arg(vote.userCount)});
    pills.append({QStringLiteral("votes"), appIcons::voteOutline,
                  QStringLiteral("%1票").arg(vote.voteCount)});
    // The end flag wins over the deadline text, so a finished poll does not show both. A running
    // poll whose deadline text is blank gets no fourth pill.
    if (vote.end) {
        pills.append(
            {QStringLiteral("ended"), appIcons::flagCheckered, QStringLiteral("投票已结束"), true});
    } else if (!text::trimmed(vote.endTimeStr).isEmpty()) {
        pills.append({QStringLiteral("deadline"), appIcons::clockOutline, vote.endTimeStr});
    }
    return pills;
}

} // namespace

VoteInfoWidget::VoteInfoWidget(const Vote& vote, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_pills(new QWidget(this))
    , m_pillLayout(new FlowLayout(m_pills, 6, 6))
{
    setObjectName(QStringLiteral("vote-info"));
    m_title->setObjectName(QStringLiteral("vote-title"));
    // By default QLabel guesses the format, so a title that looks like markup would be rendered as
    // rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pillLayout->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_title);
    layout->addWidget(m_pills);

    followTheme(this, [this] {
        QFont font = PelorandThemeContext::font(this, TextRole::titleMedium);
        font.setWeight(QFont::ExtraBold);
        m_title->setFont(font);
        setTextColor(m_title, PelorandThemeContext::colorScheme(this).onSurface);
    });
    setVote(vote);
}

void VoteInfoWidget::setVote(const Vote& vote)
{
    m_title->setText(vote.title);
    // A hidden label takes no room or spacing in the layout, so a blank title leaves no gap above
    // the pills.
    m_title->setVisible(!text::trimmed(vote.title).isEmpty());
    // takeAt() gives up the item but does not delete its widget, so both are deleted here. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_pillLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PillFacts& facts : pillFacts(vote)) {
        PillBadge::Look look;
        // These name a role in the colour scheme, not a fixed colour.
        look.fill = facts.error ? &ColorScheme::errorContainer : &ColorScheme::secondaryContainer;
        look.ink =
            facts.error ? &ColorScheme::onErrorContainer : &ColorScheme::onSecondaryContainer;
        look.weight = QFont::Bold;
        look.glyph = facts.glyph;
        look.fixedHeight = kPillHeight;
        auto* pill = new PillBadge(facts.label, look, m_pills);
        pill->setObjectName(QStringLiteral("vote-pill-") + facts.key);
        m_pillLayout->addWidget(pill);
    }
}
