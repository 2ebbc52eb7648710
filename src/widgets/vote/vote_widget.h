#pragma once

#include <QWidget>

#include <memory>

class ImageLoader;
class PollViewModel;
class VoteLayout;

// The live poll of a post, keyed "post-vote-" + id. It renders its poll model, which it starts
// loading at once: a loading card, an error card with "重试", or the poll in the picture layout
// (two options, both with a picture, in a picture poll) or the text layout. Taps go to the
// model; its failure sentences appear in a floating snack bar. The keyboard focus never
// leaves the poll because a control in it went away or was disabled.
//
// Object names: the loading card "vote-loading-card" with its text "vote-loading-text"; the
// error card "vote-load-error" with "vote-load-error-title", "vote-load-error-message" and
// "vote-retry-button".
class VoteWidget final : public QWidget {
    Q_OBJECT

public:
    VoteWidget(std::unique_ptr<PollViewModel> model, ImageLoader* imageLoader,
               QWidget* parent = nullptr);
    ~VoteWidget() override;

    PollViewModel* model() const { return m_model.get(); }
    qint64 voteId() const;
    // Shows another poll: everything is cleared and that poll loads.
    void setVoteId(qint64 voteId);

    // The layout of the loaded poll, if one is shown.
    VoteLayout* layoutView() const;

private:
    enum class Shown { nothing, loading, error, text, dual };

    Shown wanted() const;
    // Renders the model; the keyboard focus, when inside, stays inside (on the same control
    // when it is still there and usable, else on the poll itself).
    void render();
    void apply();
    QWidget* buildStateCard(Shown shown);
    void setContent(QWidget* content, Shown shown);

    std::unique_ptr<PollViewModel> m_model;
    ImageLoader* m_imageLoader;
    // The model's poll object the layout shows.
    quint64 m_shownRevision = 0;
    QWidget* m_content = nullptr;
    Shown m_shown = Shown::nothing;
};
