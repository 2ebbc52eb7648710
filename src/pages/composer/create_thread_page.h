#pragma once

#include "pages/composer/rich_text_mode_section.h"
#include "router/back_interceptor.h"
#include "widgets/common/page_scaffold.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppContext;
class ComposeStatusBox;
class ComposerCloseGuard;
class EditRestoreStatePanel;
class PublishFloatingButton;
class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ThreadComposeViewModel;
class ThreadTitleField;

// Writes a new thread, or edits the thread editTid: the spoiler checkbox, the title, the
// rich-text section and, floating at the bottom end, the publish button, which asks for the
// destination and visibility and then sends. The status box stands under the form, beside the
// button. In edit mode the form is replaced by the restore
// panel while the thread is restored, and when the restore failed with nothing in the composer.
//
// Leaving (the back button, Esc, the mouse's back button) with something written asks first
// (ComposerCloseGuard); an empty composer, or one whose send runs, leaves at once.
//
// The page owns its view model together with a running send: leaving the page does not stop
// the send, and once the page is gone the send's end shows in a snack bar of the pages around
// it and navigates nowhere.
//
// Object names: the page "create-thread-page", the back button "create_thread_back_button",
// the form "create_thread_form", the checkbox "create_thread_spoiler_checkbox", the status
// box "create_thread_status_message".
class CreateThreadPage final : public PageScaffold, public BackInterceptor {
    Q_OBJECT

public:
    static constexpr int minimumTitleCodePoints = 4;

    CreateThreadPage(AppContext& context, std::optional<QString> editTid,
                     QWidget* parent = nullptr);
    ~CreateThreadPage() override;

    const std::optional<QString>& editTid() const { return m_editTid; }
    ThreadComposeViewModel& viewModel() const { return *m_viewModel; }
    PublishFloatingButton* publishButton() const { return m_publish; }
    RichTextModeSection* richTextSection() const { return m_section; }

    // Leaves the page, asking first when writing would be lost.
    void requestLeave();
    bool interceptBack() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void onViewModelChanged();
    void placePublishButton();
    void handlePublishPressed();
    QCoro::Task<> publish();
    QCoro::Task<> openTheaterExplanation();
    // The poll panel for the document's poll; its answer inserts, replaces or removes it.
    QCoro::Task<> openVotePanel();

    std::optional<QString> m_editTid;
    std::shared_ptr<ThreadComposeViewModel> m_viewModel;
    RichTextModeSection::Sources m_sources;
    QStackedWidget* m_stack = nullptr;
    EditRestoreStatePanel* m_restorePanel = nullptr;
    QScrollArea* m_form = nullptr;
    QCheckBox* m_spoiler = nullptr;
    ThreadTitleField* m_title = nullptr;
    RichTextModeSection* m_section = nullptr;
    ComposeStatusBox* m_status = nullptr;
    QVBoxLayout* m_statusRow = nullptr;
    PublishFloatingButton* m_publish = nullptr;
    ComposerCloseGuard* m_closeGuard = nullptr;
    // Set once the page has been let go: the back that follows is not asked about again.
    bool m_leaving = false;
};
