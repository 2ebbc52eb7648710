/*
 * Runs the processors in the order given, each on the delta returned by the one before and all
 * with the same context. Without processors the delta comes back unchanged.
 */
#include "services/composer/pre_send_delta_post_processor.h"

CompositePreSendDeltaPostProcessor::CompositePreSendDeltaPostProcessor(
    std::vector<std::shared_ptr<const PreSendDeltaPostProcessor>> processors)
    : m_processors(std::move(processors))
{}

QuillDelta
CompositePreSendDeltaPostProcessor::process(const QuillDelta& delta,
                                            const ComposerDeltaPostProcessContext& context) const
{
    QuillDelta current = delta;
    for (const auto& processor : m_processors) {
        current = processor->process(current, context);
    }
    return current;
}
