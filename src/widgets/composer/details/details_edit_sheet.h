#pragma once

#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "widgets/composer/details/details_body_embed_builders.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ComposerEmotionCatalogController;
class PreferencesStore;
class QWidget;

// What the edit sheet of a note starts from and reads.
struct DetailsEditSheetSetup {
    // The summary and the body the sheet opens with.
    PelorandDetailsEmbedData data;
    // The card's record when "保存" is pressed (its expansion as it is then); the saved record
    // is this with the sheet's summary and body.
    std::function<PelorandDetailsEmbedData()> currentRecord;
    // The body toolbar's image button: a picked image, or none (the composer reports a cancelled
    // or failed pick itself).
    std::function<QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>>()> pickImage;
    DetailsBodyEmbedServices services;
    // What the body toolbar reads; they stay with their owners.
    PreferencesStore* preferences = nullptr;
    ComposerEmotionCatalogController* emotionCatalog = nullptr;
};

// Opens the edit sheet of a note over the context's window (0.9 of its height) and waits for
// it: the record saved by "保存", or none when the sheet was dismissed (a click beside it, Esc,
// going back). Dismissing it with a changed summary or body asks first (ComposerCloseGuard).
// Nothing is written anywhere while the sheet is open.
QCoro::Task<std::optional<PelorandDetailsEmbedData>>
showDetailsEditSheet(QWidget* context, DetailsEditSheetSetup setup);

namespace detailsEditSheet {

inline constexpr double kHeightFactor = 0.9;

// The height of the body's box in a window of the given height: that height less 256, kept
// within 180 .. 420.
int bodyBoxHeight(int windowHeight);

} // namespace detailsEditSheet
