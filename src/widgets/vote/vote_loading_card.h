#pragma once

#include <QWidget>

// A poll that is still loading: a small spinner and "正在加载投票内容" in the card.
class VoteLoadingCard final : public QWidget {
    Q_OBJECT

public:
    explicit VoteLoadingCard(QWidget* parent = nullptr);
};
