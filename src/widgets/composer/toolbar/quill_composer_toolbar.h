#pragma once

#include "models/composer/composer_emotion_catalog.h"
#include "theme/app_icons.h"
#include "utils/json.h"
#include "viewModels/composer/unsupported_format_warning_preference.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ComposerDocumentController;
class ComposerEmotionCatalogController;
class ComposerToolbarButton;
class ComposerToolbarExpandToggle;
class HeightReveal;
class PreferencesStore;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// What the compose screen does for the toolbar's insert buttons. The toolbar runs them and
// neither waits for them nor looks at what they give. An empty optional action means no button.
struct QuillComposerToolbarActions {
    std::function<void()> onInsertDivider; // required
    std::function<void()> onPickImage;     // required
    std::function<void()> onInsertDetails; // optional: empty -> no button
    std::function<void()> onInsertDice;    // required
    std::function<void()> onInsertVideo;   // optional
    std::function<void()> onOpenVotePanel; // optional
};

// The formatting and insert panel under the composer's editor. A rounded panel: the header
// "编辑工具" with the expand toggle, the strip that is always shown, and the expanded panel of
// the formats that the forum's official clients and web site may not show, which grows in and
// out over 220 ms. Both wrap their buttons onto further rows (4 apart).
//
// Strip: 表情 (opens the emotion picker sheet, which inserts each picked emotion), bold, italic,
// headings 1 and 2, underline, strike-through, numbered and bullet lists, left, centre and right
// alignment, text and background colour, 分割线, 图片, 链接, 投票 and 视频 (when given). Undo and
// redo stand together in the header, before the toggle. Expanded panel: clear format, block
// quote, indent more and less, 折叠说明 (when given), 骰子.
//
// The format buttons act on the controller's selection and show what it carries, refreshed on
// every change of the controller; undo and redo are enabled as the history allows. The first
// opening of the expanded panel in a toolbar's life warns once, unless the preference
// kWarningDismissedKey holds true; ticking "不再显示" and pressing "知道了" stores true there.
//
// Object names: the toolbar "quill-composer-toolbar", the toggle
// "composer-toolbar-expand-toggle", the expanded panel "composer-toolbar-expanded-panel", the
// buttons "composer-toolbar-" + emotion, bold, italic, header-1, header-2, underline, strike,
// ordered-list, bullet-list, align-left, align-center, align-right, text-color,
// background-color, divider, image, link, vote, video, undo, redo, clear-format, blockquote,
// indent-increase, indent-decrease, details, dice, each + "-button".
class QuillComposerToolbar final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kWarningDismissedKey = UnsupportedFormatWarningPreference::kKey;
    static constexpr int kExpandAnimationMs = 220;

    // The controller, the preferences and a given catalogue controller stay with their owners,
    // which keep them alive as long as the toolbar.
    QuillComposerToolbar(ComposerDocumentController* controller,
                         QuillComposerToolbarActions actions, PreferencesStore* preferences,
                         ComposerEmotionCatalogController* emotionCatalog = nullptr,
                         QWidget* parent = nullptr);
    ~QuillComposerToolbar() override;

    // Disposes the catalogue controller the toolbar made itself; a given one stays as it is.
    void dispose();

    // A press anywhere on the toolbar leaves the keyboard focus in the editor: without this, a
    // scroll area around both takes it, and what the user types after tapping "bold" is lost.
    void keepFocusIn(QWidget* editor);

    bool isExpanded() const { return m_expanded; }
    // Opens or closes the expanded panel; opening may warn (see the class comment).
    void toggleExpanded();
    bool hasShownUnsupportedFormatWarning() const { return m_hasShownUnsupportedFormatWarning; }
    bool isShowingUnsupportedFormatWarning() const { return m_isShowingUnsupportedFormatWarning; }

    // What the emotion picker is given: the given catalogue controller, else one the toolbar
    // makes on first need and keeps.
    ComposerEmotionCatalogController* resolveEmotionCatalogController();
    // Opens the emotion picker over the window with that controller; each picture tapped in it
    // is inserted.
    void openEmotionPicker();
    // Inserts the emotion as an image block on a line of its own at the selection, under a new
    // attachment id. The picker's on-selected callback.
    void insertEmotion(const ComposerEmotion& emotion);
    // "emotion-attachment-", the time in microseconds since the Unix epoch, "-", and the next
    // value of one sequence shared by every toolbar of the process.
    static QString createEmotionAttachmentId();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComposerToolbarButton* addButton(QWidget* row, appIcons::Glyph glyph, const QString& tooltip,
                                     const QString& name, std::function<void()> action);
    void addToggle(QWidget* row, appIcons::Glyph glyph, const QString& tooltip, const QString& name,
                   const QString& attribute, const Json& value);
    void buildHistory(QWidget* row);
    void buildStrip(QWidget* strip);
    void buildExpandedPanel(QWidget* panel);
    void formatSelection(const QString& attribute, const Json& value);
    void toggleAttribute(const QString& attribute, const Json& value);
    void clearFormat();
    void indentSelection(bool increase);
    void openColorPicker(bool isBackground);
    void openLinkEditor();
    void runBlockEmbedInsertion(const std::function<void()>& action);
    QCoro::Task<> showUnsupportedFormatWarningIfNeeded();
    void refreshState();
    void applyStyle();

    struct Toggle {
        ComposerToolbarButton* button;
        std::string attribute;
        Json value;
    };

    QPointer<ComposerDocumentController> m_controller;
    QuillComposerToolbarActions m_actions;
    UnsupportedFormatWarningPreference m_warningPreference;
    QPointer<ComposerEmotionCatalogController> m_emotionCatalog;
    std::unique_ptr<ComposerEmotionCatalogController> m_ownedEmotionCatalogController;
    bool m_expanded = false;
    bool m_hasShownUnsupportedFormatWarning = false;
    bool m_isShowingUnsupportedFormatWarning = false;
    bool m_disposed = false;
    QLabel* m_title = nullptr;
    ComposerToolbarExpandToggle* m_toggle = nullptr;
    HeightReveal* m_reveal = nullptr;
    QGraphicsOpacityEffect* m_panelFade = nullptr;
    QVariantAnimation* m_revealAnimation = nullptr;
    std::vector<Toggle> m_toggles;
    ComposerToolbarButton* m_textColor = nullptr;
    ComposerToolbarButton* m_backgroundColor = nullptr;
    ComposerToolbarButton* m_undo = nullptr;
    ComposerToolbarButton* m_redo = nullptr;
};
