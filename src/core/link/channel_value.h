#pragma once

#include "core/util/bytes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvell {

class ChannelValue;
// The argument and event maps of the BLE platform channel.
using ChannelMap = std::map<std::string, ChannelValue>;

// One value of a platform-channel map: none, a flag, an integer, a real, a text,
// bytes, a list of texts or a nested map. Readers ask for the type they expect
// and get none for anything else, so a malformed event can be dropped, not crash.
class ChannelValue {
public:
    using StringList = std::vector<std::string>;

    ChannelValue() = default;
    ChannelValue(bool value) : _value(value) {}
    ChannelValue(int value) : _value(static_cast<std::int64_t>(value)) {}
    ChannelValue(std::int64_t value) : _value(value) {}
    ChannelValue(double value) : _value(value) {}
    ChannelValue(const char* value) : _value(std::string(value)) {}
    ChannelValue(std::string value) : _value(std::move(value)) {}
    ChannelValue(Bytes value) : _value(std::move(value)) {}
    ChannelValue(StringList value) : _value(std::move(value)) {}
    ChannelValue(ChannelMap value) : _value(std::make_shared<const ChannelMap>(std::move(value))) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(_value); }
    const bool* asBool() const { return std::get_if<bool>(&_value); }
    const std::int64_t* asInt() const { return std::get_if<std::int64_t>(&_value); }
    const double* asDouble() const { return std::get_if<double>(&_value); }
    const std::string* asString() const { return std::get_if<std::string>(&_value); }
    const Bytes* asBytes() const { return std::get_if<Bytes>(&_value); }
    const StringList* asStringList() const { return std::get_if<StringList>(&_value); }
    const ChannelMap* asMap() const
    {
        const auto* map = std::get_if<std::shared_ptr<const ChannelMap>>(&_value);
        return map && *map ? map->get() : nullptr;
    }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, StringList,
                 std::shared_ptr<const ChannelMap>>
        _value;
};

} // namespace korvell
