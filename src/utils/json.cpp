#include "utils/json.h"

namespace json {

Json parse(QByteArrayView utf8)
{
    return Json::parse(utf8.begin(), utf8.end());
}

Json tryParse(QByteArrayView utf8)
{
    return Json::parse(utf8.begin(), utf8.end(), nullptr, false);
}

QByteArray dump(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString dumpToString(const Json& value)
{
    return QString::fromUtf8(dump(value));
}

QString textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    default:
        // Fractions dump in their shortest form and keep ".0" for whole values.
        return dumpToString(value);
    }
}

const Json& member(const Json& object, std::string_view key)
{
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace json
