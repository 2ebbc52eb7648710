// The PHP attribute decoder: any input gives a value or a refusal, within the time bound; a
// value written back in the format decodes to the same value.
#include "fuzz_support.h"

#include "utils/php_serialized_decoder.h"

namespace {

constexpr const char* kTarget = "fuzz_php_attributes";

void checkRoundTrip(const Json& value, bool asMap)
{
    const QByteArray written = PhpSerializedDecoder::encode(value);
    try {
        const Json again = asMap ? PhpSerializedDecoder::decodeMap(written)
                                 : PhpSerializedDecoder::decode(written);
        if (!(again == value)) {
            fuzz::fail(kTarget, QStringLiteral("a value written back decodes differently"));
        }
    } catch (const PhpSerializedFormatException&) {
        // Written back, a value may pass the size cap; it must still be within the others.
        if (written.size() <= PhpSerializedDecoder::maxInputBytes) {
            fuzz::fail(kTarget, QStringLiteral("a value written back is refused"));
        }
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    for (const bool asMap : {false, true}) {
        Json value;
        try {
            value = asMap ? PhpSerializedDecoder::decodeMap(input)
                          : PhpSerializedDecoder::decode(input);
        } catch (const PhpSerializedFormatException&) {
            continue;
        }
        if (asMap && !value.is_object()) {
            fuzz::fail(kTarget, QStringLiteral("an attribute map is not a map"));
        }
        (void)json::dump(value);
        checkRoundTrip(value, asMap);
    }
    return 0;
}
