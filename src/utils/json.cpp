#include "utils/json.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace json {

namespace {

Json::parse_error tooDeepError()
{
    return Json::parse_error::create(
        101, 0, "JSON nested deeper than " + std::to_string(maxDepth) + " levels", nullptr);
}

// Builds the value from the parser's events. The library's own builder inserts each member of
// an object by searching the members before it, which takes time quadratic in the number of
// members; this one appends and finds repeated keys through an index, so a hostile answer with
// a million keys costs no more than a million values. A repeated key keeps its first place and
// takes the last value, as the library does. A list or map that would open deeper than maxDepth
// stops the parse there (the library's parser keeps its levels in a list of its own, without
// recursion), so the rest of a deep text is never read.
class ValueBuilder {
public:
    explicit ValueBuilder(bool throwOnError)
        : m_throwOnError(throwOnError)
    {}

    Json takeValue() { return std::move(m_root); }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&)
    {
        return put(Json(value));
    }
    // Copied, not moved: the lexer reads the next string into the same buffer, which keeps its
    // room only while it keeps its text. Moved out, a long text would grow it again step by
    // step, copying as it goes.
    bool string(const Json::string_t& value) { return put(Json(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        if (!mayOpenLevel()) {
            return false;
        }
        m_open.push_back({place(Json::object()), nullptr, {}});
        return true;
    }

    bool key(const Json::string_t& name)
    {
        Level& level = m_open.back();
        Members& members = level.container->get_ref<Json::object_t&>();
        std::optional<std::size_t> at;
        if (members.size() < kIndexFrom) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    at = i;
                    break;
                }
            }
        } else {
            if (level.index.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    level.index.emplace(members[i].first, i);
                }
            }
            if (const auto found = level.index.find(name); found != level.index.end()) {
                at = found->second;
            }
        }
        if (!at) {
            at = members.size();
            reserveOneMore(members);
            // Copied for the reason given at string().
            members.emplace_back(name, Json());
            if (!level.index.empty()) {
                level.index.emplace(members.back().first, *at);
            }
        }
        level.pendingValue = &members[*at].second;
        return true;
    }

    bool end_object()
    {
        m_open.pop_back();
        return true;
    }

    bool start_array(std::size_t)
    {
        if (!mayOpenLevel()) {
            return false;
        }
        m_open.push_back({place(Json::array()), nullptr, {}});
        return true;
    }

    bool end_array()
    {
        m_open.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error)
    {
        if (!m_throwOnError) {
            return false;
        }
        if ((error.id / 100) % 100 == 1) {
            throw *static_cast<const Json::parse_error*>(&error);
        }
        // The library reports a number beyond the range of a double ("1e400") as out of range;
        // for a reader it is text that is not JSON like any other, so callers see one error.
        throw Json::parse_error::create(101, position, "number out of range: " + lastToken,
                                        nullptr);
    }

private:
    // The members of an object as the list they are kept in.
    using Members = Json::object_t::Container;
    // Objects with fewer members are searched directly.
    static constexpr std::size_t kIndexFrom = 32;

    struct Level {
        Json* container;
        // Where the value after the last key goes.
        Json* pendingValue;
        std::unordered_map<std::string, std::size_t> index;
    };

    bool mayOpenLevel() const
    {
        if (m_open.size() < std::size_t(maxDepth)) {
            return true;
        }
        if (m_throwOnError) {
            throw tooDeepError();
        }
        return false;
    }

    // Makes room for one more member. The members' keys are const, so the list's own growth
    // copies every member, values included, instead of moving them: an object that gains a key
    // after a deep value would copy that whole value, and a chain of such objects would take
    // time quadratic in its size. Here the keys are copied and the values moved.
    static void reserveOneMore(Members& members)
    {
        if (members.size() < members.capacity()) {
            return;
        }
        Members grown;
        grown.reserve(std::max<std::size_t>(4, members.capacity() * 2));
        for (auto& member : members) {
            grown.emplace_back(member.first, std::move(member.second));
        }
        members.swap(grown);
    }

    // Puts the value where the text has it and answers where it is now. A list or object is
    // never added to while a value inside it is open, so the places of open values hold.
    Json* place(Json&& value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Level& level = m_open.back();
        if (level.container->is_array()) {
            Json::array_t& elements = level.container->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *level.pendingValue = std::move(value);
        return level.pendingValue;
    }

    bool put(Json&& value)
    {
        place(std::move(value));
        return true;
    }

    bool m_throwOnError;
    Json m_root;
    std::vector<Level> m_open;
};

// Writes leaves (and keys) into one text. One serialiser serves the whole dump: making one per
// leaf, as Json::dump does, costs an allocation of its indent buffer for every value.
class LeafWriter {
public:
    explicit LeafWriter(std::string& out)
        : m_serializer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                       Json::error_handler_t::replace)
    {}

    void write(const Json& leaf) { m_serializer.dump(leaf, false, false, 0); }

private:
    nlohmann::detail::serializer<Json> m_serializer;
};

} // namespace

Json parse(QByteArrayView utf8)
{
    ValueBuilder builder(true);
    Json::sax_parse(utf8.begin(), utf8.end(), &builder);
    return builder.takeValue();
}

Json tryParse(QByteArrayView utf8)
{
    ValueBuilder builder(false);
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &builder)) {
        return Json(Json::value_t::discarded);
    }
    return builder.takeValue();
}

QByteArray dump(const Json& value)
{
    // Open lists and maps with the position of their next element.
    struct Level {
        const Json* container;
        Json::const_iterator next;
    };
    std::vector<Level> open;
    std::string out;
    LeafWriter leaves(out);
    const auto write = [&open, &out, &leaves](const Json& element) {
        if (element.is_structured() && !element.empty()) {
            out += element.is_object() ? '{' : '[';
            open.push_back({&element, element.cbegin()});
        } else {
            leaves.write(element);
        }
    };
    write(value);
    while (!open.empty()) {
        Level& level = open.back();
        const Json& container = *level.container;
        if (level.next == container.cend()) {
            out += container.is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (level.next != container.cbegin()) {
            out += ',';
        }
        const auto element = level.next++;
        if (container.is_object()) {
            leaves.write(Json(element.key()));
            out += ':';
        }
        write(*element); // may grow `open`: `level` is not used after this
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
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
