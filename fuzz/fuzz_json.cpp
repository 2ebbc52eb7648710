// The JSON helpers and both reader families over any bytes: parsing never throws anything but
// a parse error, a parsed value dumps to text that parses to the same dump, and every tolerant
// and strict reader answers or refuses with its own error for every value and member.
#include "fuzz_support.h"

#include "models/model_parsing.h"
#include "models/strict_json_reading.h"
#include "utils/json.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr const char* kTarget = "fuzz_json";
// Readers read a value and the members near it, not every level of a deep value (which would
// make this target quadratic in the depth).
constexpr int kLevelsRead = 3;
constexpr int kKeysRead = 32;
// Reads that may throw, per input. Under AddressSanitizer every throw clears the shadow of the
// whole stack (about 100 us), so an input of a thousand small values would measure the
// sanitizer rather than the readers.
constexpr int kThrowingReads = 96;

int g_throwingReads = 0;

bool mayThrow()
{
    return g_throwingReads-- > 0;
}

void readTolerantly(const Json& value)
{
    (void)model_parsing::parseString(value, QStringLiteral("fallback"));
    (void)model_parsing::parseNullableString(value);
    (void)model_parsing::parseBool(value, true);
    (void)model_parsing::parseInt(value, -1);
    (void)model_parsing::parseNullableInt(value);
    (void)json::textForm(value);
    if (value.is_string()) {
        (void)model_parsing::parseIntegerLiteral(json::toQString(value.get<std::string>()));
    }
    if (!mayThrow()) {
        return;
    }
    try {
        (void)model_parsing::parseMap(value);
    } catch (const std::invalid_argument&) {
    }
    try {
        (void)model_parsing::parseDateTimeFromMilliseconds(value);
    } catch (const std::out_of_range&) {
    }
}

template <typename Read>
void strictly(Read read)
{
    if (!mayThrow()) {
        return;
    }
    try {
        read();
    } catch (const JsonFormatException&) {
    }
}

void readStrictly(const Json& object)
{
    strictly([&] { (void)strict_json_reading::requireObject(object, "value"); });
    // A key look-up searches the members: readers look up a few keys, so the first few do.
    int keys = 0;
    for (auto it = object.begin(); it != object.end() && keys < kKeysRead; ++it, ++keys) {
        const std::string& key = it.key();
        strictly([&] { (void)strict_json_reading::requiredInteger(object, key); });
        strictly([&] { (void)strict_json_reading::optionalInteger(object, key); });
        strictly([&] { (void)strict_json_reading::requiredReal(object, key); });
        strictly([&] { (void)strict_json_reading::requiredText(object, key); });
        strictly([&] { (void)strict_json_reading::optionalText(object, key); });
        strictly([&] { (void)strict_json_reading::requiredBool(object, key); });
        strictly([&] { (void)strict_json_reading::optionalBool(object, key); });
        (void)json::member(object, key);
    }
    strictly([&] { (void)strict_json_reading::requiredInteger(object, "missing"); });
    strictly([&] { (void)strict_json_reading::optionalText(object, "missing"); });
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    g_throwingReads = kThrowingReads;

    Json value;
    bool threw = false;
    {
        fuzz::TimeBound bound("fuzz_json (parse)", fuzz::kReaderBoundMs);
        value = json::tryParse(input);
        try {
            (void)json::parse(input);
        } catch (const Json::parse_error&) {
            threw = true;
        }
    }
    if (threw != value.is_discarded()) {
        fuzz::fail(kTarget, QStringLiteral("parse and tryParse disagree"));
    }
    if (value.is_discarded()) {
        return 0;
    }

    fuzz::TimeBound bound("fuzz_json (dump and read)", fuzz::kReaderBoundMs);
    const QByteArray dumped = json::dump(value);
    const Json again = json::tryParse(dumped);
    if (again.is_discarded() || json::dump(again) != dumped) {
        fuzz::fail(kTarget, QStringLiteral("the dump does not read back: ") +
                                QString::fromUtf8(dumped.left(200)));
    }
    if (json::dumpToString(value) != QString::fromUtf8(dumped)) {
        fuzz::fail(kTarget, QStringLiteral("dump and dumpToString differ"));
    }

    // The values of the first levels, without recursion.
    std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [next, level] = pending.back();
        pending.pop_back();
        readTolerantly(*next);
        if (next->is_object()) {
            readStrictly(*next);
        }
        if (next->is_structured() && level + 1 < kLevelsRead) {
            for (const Json& child : *next) {
                pending.emplace_back(&child, level + 1);
            }
        }
    }
    return 0;
}
