#pragma once

#include <QWidget>

class CircularSpinner;
class QPushButton;

// The favourites' management row of the emotion picker, right-aligned. Off: "管理" (with an
// edit icon). On: "取消", "全选" or "取消全选", and the tonal "删除（n）" with a delete icon (a
// spinner while deleting). Buttons whose action is unavailable are disabled.
// Object names: favorite-emotion-manage-button, -cancel-button, -select-all-button,
// -delete-button (each after "favorite-emotion-manage").
class FavoriteManagementBar final : public QWidget {
    Q_OBJECT

public:
    struct State {
        bool managing = false;
        bool deleting = false;
        int selectedCount = 0;
        bool allSelected = false;
        bool canStartManaging = false;
    };

    explicit FavoriteManagementBar(QWidget* parent = nullptr);
    void setState(const State& state);

Q_SIGNALS:
    void startManagingRequested();
    void cancelRequested();
    void toggleSelectAllRequested();
    void deleteRequested();

private:
    QPushButton* m_manage;
    QPushButton* m_cancel;
    QPushButton* m_selectAll;
    QPushButton* m_delete;
    CircularSpinner* m_spinner;
};
