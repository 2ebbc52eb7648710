/*
 * Builds the editor callbacks and toolbar actions of a composer as lambdas that forward to one
 * ComposerEmbedActions. Each lambda carries its own copy of a small guard, which pairs the actions
 * with a tracked pointer to their owner and is asked at the moment of the call. A callback that
 * fires after the owner is destroyed therefore does nothing. Fields not set here keep their
 * defaults, for the caller to fill.
 */
#include "pages/composer/composer_embed_editing.h"

#include "utils/detach.h"
#include "viewModels/composer/composer_embed_actions.h"

#include <QPointer>

namespace composerEmbedEditing {

namespace {

// The actions while their owner lives, else none.
class LiveEmbeds {
public:
    LiveEmbeds(QObject& owner, ComposerEmbedActions& embeds)
        : m_owner(&owner)
        , m_embeds(&embeds)
    {}

    ComposerEmbedActions* get() const { return m_owner ? m_embeds : nullptr; }
    const QObject* owner() const { return m_owner; }

private:
    // Only the owner is tracked. m_embeds is a plain pointer, so the object behind it must live at
    // least as long as the owner; passing one object as both meets this.
    QPointer<QObject> m_owner;
    ComposerEmbedActions* m_embeds;
};

} // namespace

QuillComposerEditorCallbacks blockEditCallbacks(QObject& owner, ComposerEmbedActions& embeds)
{
    const LiveEmbeds live(owner, embeds);
    QuillComposerEditorCallbacks callbacks;
    callbacks.onUpdateDetailsEmbed = [live](qsizetype offset, const auto& data) {
        if (ComposerEmbedActions* target = live.get()) {
            target->updateDetailsEmbed(offset, data);
        }
    };
    callbacks.onUpdateDiceEmbed = [live](qsizetype offset, const auto& data) {
        if (ComposerEmbedActions* target = live.get()) {
            target->updateDiceEmbed(offset, data);
        }
    };
    callbacks.onUpdateCardLinkEmbed = [live](qsizetype offset, const auto& data) {
        if (ComposerEmbedActions* target = live.get()) {
            target->updateCardLinkEmbed(offset, data);
        }
    };
    // This callback has to return a task even when the owner is gone, so the other branch calls a
    // small coroutine that ends at once with nullopt.
    callbacks.onPickImageForDetailsEmbed = [live] {
        ComposerEmbedActions* target = live.get();
        return target ? target->pickImageForDetailsEmbed()
                      : []() -> QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>> {
            co_return std::nullopt;
        }();
    };
    callbacks.onUpdateImagePlaceholderEmbed = [live](qsizetype offset, const auto& data) {
        if (ComposerEmbedActions* target = live.get()) {
            target->updateImagePlaceholderEmbed(offset, data);
        }
    };
    callbacks.onRemoveEmbed = [live](qsizetype offset) {
        if (ComposerEmbedActions* target = live.get()) {
            target->removeEmbed(offset);
        }
    };
    return callbacks;
}

QuillComposerToolbarActions blockToolbarActions(QObject& owner, ComposerEmbedActions& embeds)
{
    const LiveEmbeds live(owner, embeds);
    QuillComposerToolbarActions actions;
    actions.onInsertDivider = [live] {
        if (ComposerEmbedActions* target = live.get()) {
            target->insertDividerEmbed();
        }
    };
    actions.onPickImage = [live] {
        if (ComposerEmbedActions* target = live.get()) {
            // The pick is a coroutine while the toolbar action returns nothing, so the task is
            // detached instead of awaited.
            detach(target->pickAndInsertImage(), live.owner(), QStringLiteral("pick an image"));
        }
    };
    actions.onInsertDetails = [live] {
        if (ComposerEmbedActions* target = live.get()) {
            target->insertDetailsEmbed();
        }
    };
    actions.onInsertDice = [live] {
        if (ComposerEmbedActions* target = live.get()) {
            target->insertDiceEmbed();
        }
    };
    return actions;
}

} // namespace composerEmbedEditing
