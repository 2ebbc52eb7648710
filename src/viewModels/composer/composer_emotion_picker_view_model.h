#pragma once

#include "models/composer/composer_emotion_catalog.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class ComposerEmotionCatalogController;

// The state of one opening of the emotion picker: the category shown, and the management mode
// of the favourites (the category at index 0) with its selection and deletion. It follows the
// catalogue controller, which it neither owns nor disposes. A tap on a picture outside the
// selection mode is announced through emotionChosen; the sentences of the deletion through
// message.
class ComposerEmotionPickerViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    explicit ComposerEmotionPickerViewModel(ComposerEmotionCatalogController& catalog,
                                            QObject* parent = nullptr);

    ComposerEmotionCatalogController& catalogController() const;
    const ComposerEmotionCatalog& catalog() const;
    // None without categories.
    std::optional<int> shownIndex() const;
    const ComposerEmotionCategory* shownCategory() const;

    bool isManaging() const { return m_managing; }
    bool isDeleting() const { return m_deleting; }
    const QSet<QString>& selectedIds() const { return m_selectedIds; }
    // Management mode on and the favourites shown.
    bool isSelectionMode() const;
    // The favourites are shown and hold one, or the management mode is on.
    bool showsManagementBar() const;
    bool canStartManaging() const;
    // Every distinct id of the shown category's emotions is selected (and there is one).
    bool allSelected() const;
    bool isSelected(const ComposerEmotion& emotion) const;

    void chooseCategory(int index);
    void startManaging();
    void cancelManaging();
    void toggleSelectAll();
    // In the selection mode toggles the emotion's id; else announces it as chosen.
    void tapEmotion(const ComposerEmotion& emotion);
    // Deletes the selected favourites; does nothing while one runs or with none selected.
    QCoro::Task<> deleteSelected();

    // Loads one picture of the catalogue for a view. An http(s) address loads through the
    // emotion cache under the catalogue's key for it, and when that fails once more without the
    // cache; any other address is a local picture (a resource ":/…", a file: URL or a path)
    // opened under the composer's local-file rule. Answers once, while the receiver lives, with
    // the picture or a null image when it cannot be shown.
    void loadPicture(const QString& url, QObject* receiver,
                     std::function<void(const QImage&)> done) const;
    // The picture of that address when the memory cache holds it already (a null image
    // otherwise), so that a view can show it in its first frame.
    QImage cachedPicture(const QString& url) const;
    // The receiver no longer waits for the picture it asked for (its view shows another one).
    void withdrawPicture(const QString& url, QObject* receiver) const;

Q_SIGNALS:
    void emotionChosen(const ComposerEmotion& emotion);
    void message(const QString& text);

private:
    QSet<QString> shownIds() const;

    QPointer<ComposerEmotionCatalogController> m_catalog;
    int m_pickedIndex = 0;
    bool m_picked = false;
    bool m_managing = false;
    bool m_deleting = false;
    QSet<QString> m_selectedIds;
};
