#pragma once

#include "models/composer/composer_attachment.h"
#include "models/composer/quill_delta.h"

#include <QList>

#include <memory>
#include <vector>

enum class ComposerDeltaPostProcessStage { submit };

struct ComposerDeltaPostProcessContext {
    ComposerDeltaPostProcessStage stage = ComposerDeltaPostProcessStage::submit;
    QList<ComposerAttachment> attachments;
};

// One step of the chain a document passes just before it is exported. A processor answers a
// new document and never changes its input; an embed it cannot read stays as it was, so a
// processor never fails as a whole.
class PreSendDeltaPostProcessor {
public:
    virtual ~PreSendDeltaPostProcessor() = default;
    virtual QuillDelta process(const QuillDelta& delta,
                               const ComposerDeltaPostProcessContext& context) const = 0;
};

// Runs its processors in order, each on the output of the one before.
class CompositePreSendDeltaPostProcessor final : public PreSendDeltaPostProcessor {
public:
    explicit CompositePreSendDeltaPostProcessor(
        std::vector<std::shared_ptr<const PreSendDeltaPostProcessor>> processors);

    const std::vector<std::shared_ptr<const PreSendDeltaPostProcessor>>& processors() const
    {
        return m_processors;
    }
    QuillDelta process(const QuillDelta& delta,
                       const ComposerDeltaPostProcessContext& context) const override;

private:
    std::vector<std::shared_ptr<const PreSendDeltaPostProcessor>> m_processors;
};
