#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class AppContext;
class PrivateMessageDetailViewModel;
class PrivateMessageDetailWidget;

// One private conversation with the user of `puid`; the route's title and avatar stand in
// until its first page names the other side. The page owns the conversation's view model,
// starts its first load at once and turns the body's requests into navigation: back, the other
// user's home, links (a forum link in the program, http, https and mailto outside, nothing
// else) and the gallery of a card's pictures.
class PrivateMessageDetailPage final : public QWidget {
    Q_OBJECT

public:
    PrivateMessageDetailPage(AppContext& context, qint64 puid, std::optional<QString> title,
                             std::optional<QString> avatar, QWidget* parent = nullptr);
    ~PrivateMessageDetailPage() override;

    qint64 puid() const { return m_puid; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<QString>& avatar() const { return m_avatar; }
    PrivateMessageDetailViewModel& viewModel() const { return *m_model; }
    PrivateMessageDetailWidget* body() const { return m_body; }

Q_SIGNALS:
    void backRequested();

private:
    qint64 m_puid;
    std::optional<QString> m_title;
    std::optional<QString> m_avatar;
    std::unique_ptr<PrivateMessageDetailViewModel> m_model;
    PrivateMessageDetailWidget* m_body;
};
