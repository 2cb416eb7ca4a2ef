/*
 * Converts a preset to JSON text and back, reading strictly. Writing builds the document field by
 * field, and the ordered JSON type keeps that order in the text. Reading goes in stages: a SAX
 * builder parses within size limits and notes a repeated key, Reader's helpers check shapes, key
 * names and ranges while a local preset is filled, and PresetLimits judges the result. The version
 * decides on both sides whether the mix fields exist, so it is read before the modes. The caller's
 * preset is replaced only when every stage has passed. A new field needs a line in the writer, one
 * in the reader and an entry in the known keys.
 */
#include "preset_json.h"

#include "core/preset/preset_layout.h"
#include "core/preset/preset_limits.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace korvell {

using Json = nlohmann::ordered_json;

namespace {

// Value ranges a preset file can hold.
struct Range {
    // Both ends are included. Reader::integer casts max to unsigned and the accepted value to int,
    // so max must not be negative and both ends must fit an int.
    std::int64_t min;
    std::int64_t max;
};
constexpr Range kSigned16{-32768, 32767};
constexpr Range kUnsigned16{0, 65535};
constexpr Range kSigned8{-128, 127};
constexpr Range kByte{0, 255};
// Fields read with this range take the numbers 0 and 1; JSON true or false is refused for them.
// Only standby and bluetoothSlave are read as booleans.
constexpr Range kBit{0, 1};
// Taking the upper end from the layout's mask keeps this check in step with the layout.
constexpr Range kRoutePercent{0, preset_layout::kRoutePercentMask};

// Writes exactly N entries, the count Reader::array asks for when the same std::array is read
// back.
template <typename T, std::size_t N> Json list(const std::array<T, N>& values)
{
    Json array = Json::array();
    for (const T& value : values)
        array.push_back(value);
    return array;
}

// One inner list per row, in the nesting that Reader::routes expects.
template <typename Row, std::size_t N> Json matrix(const std::array<Row, N>& rows)
{
    Json array = Json::array();
    for (const Row& row : rows)
        array.push_back(list(row));
    return array;
}

// Both keys are written for each input, since Reader::inputs refuses an entry that lacks either
// one.
template <std::size_t N> Json inputs(const std::array<InputModel, N>& models)
{
    Json array = Json::array();
    for (const InputModel& input : models)
        array.push_back(Json{{"phase", input.phase}, {"disabled", input.disabled}});
    return array;
}

// The keys must match those in readMode letter for letter: a missing key and an unknown one are
// both errors there. The order of the assignments is the order in the text.
Json modeToJson(const ModeModel& mode, bool hasMix)
{
    Json json;
    json["volumes"] = list(mode.volumes);
    json["delays"] = list(mode.delays);
    json["phases"] = list(mode.phases);
    // Nested by output, then band, so one gain is found at equalizers[1][2].gain: the third band
    // of the second output.
    Json equalizers = Json::array();
    for (const ChannelBands& bands : mode.equalizers) {
        Json channel = Json::array();
        for (const EqualizerModel& band : bands)
            channel.push_back(Json{
                {"valid", band.valid}, {"gain", band.gain}, {"frequency", band.frequency}, {"qValue", band.qValue}});
        equalizers.push_back(std::move(channel));
    }
    json["equalizers"] = std::move(equalizers);
    Json crossOvers = Json::array();
    for (const CrossOverModel& crossOver : mode.crossOvers)
        crossOvers.push_back(Json{{"highFrequency", crossOver.highFrequency},
                                  {"highSlope", crossOver.highSlope},
                                  {"lowFrequency", crossOver.lowFrequency},
                                  {"lowSlope", crossOver.lowSlope}});
    json["crossOvers"] = std::move(crossOvers);
    json["reserved"] = list(mode.reserved);
    json["masterVolume"] = mode.masterVolume;
    json["highRoute"] = matrix(mode.highRoute);
    json["highInputs"] = inputs(mode.highInputs);
    json["lowRoute"] = matrix(mode.lowRoute);
    json["lowInputs"] = inputs(mode.lowInputs);
    json["digitRoute"] = matrix(mode.digitRoute);
    json["digitInputs"] = inputs(mode.digitInputs);
    // Without a mix the three keys are left out rather than written empty, because readMode would
    // refuse them as unknown.
    if (hasMix) {
        json["mixSources"] = list(mode.mixSources);
        json["mixRoute"] = matrix(mode.mixRoute);
        json["mixInputs"] = inputs(mode.mixInputs);
    }
    Json noises = Json::array();
    for (const NoiseModel& noise : mode.noises)
        noises.push_back(
            Json{{"isOn", noise.isOn}, {"value", noise.value}, {"time", noise.time}, {"standby", noise.standby}});
    json["noises"] = std::move(noises);
    json["frequencyMix"] = list(mode.frequencyMix);
    return json;
}

// A key as messages show it: a long one by its start only.
std::string shownKey(const std::string& key)
{
    // Sizes are in bytes. A key of 40 stays whole; one of 41 is cut to 37, which leaves room for
    // the three dots.
    constexpr std::size_t kShown = 40;
    return key.size() > kShown ? truncateUtf8(key, kShown - 3) + "..." : key;
}

// Thrown inside the reader only; presetFromJson turns it into its error text.
struct FieldError {
    // The complete text for the user, path included, as Reader::fail puts it together.
    std::string message;
};

// Walks the JSON document, checking shapes and ranges; every failure names the
// path of the field.
class Reader {
  public:
    // Also serves as the check that a node is an object. An empty path stands for the top level,
    // which messages call "the document"; a missing key reads like "modes[1].volumes: missing".
    // The returned reference points into the parsed document and lives only as long as that does.
    static const Json& member(const Json& object, const std::string& path, const char* key)
    {
        if (!object.is_object())
            fail(path.empty() ? std::string("the document") : path, "expected an object, found " + shortDump(object));
        const auto found = object.find(key);
        if (found == object.end())
            fail(join(path, key), "missing");
        return *found;
    }

    // The length must match exactly, so callers can index the result up to length without further
    // checks.
    static const Json& array(const Json& node, const std::string& path, std::size_t length)
    {
        if (!node.is_array())
            fail(path, "expected a list of " + std::to_string(length) + ", found " + shortDump(node));
        if (node.size() != length)
            fail(path, "expected " + std::to_string(length) + " entries, found " + std::to_string(node.size()));
        return node;
    }

    // Takes whole numbers only: 3.0 is a float to the parser and is refused, as is a number too
    // long for 64 bits, which the parser turns into a float.
    static int integer(const Json& node, const std::string& path, Range range)
    {
        if (!node.is_number_integer())
            fail(path, "expected an integer, found " + shortDump(node));
        // Compared as unsigned first, because a huge value fetched as signed would wrap:
        // 18446744073709551615 would become -1 and pass as a signed byte.
        const bool tooLarge =
            node.is_number_unsigned() && node.get<std::uint64_t>() > static_cast<std::uint64_t>(range.max);
        // A value that is too large is replaced by range.max, which is itself in range. That is
        // why tooLarge is tested again below and why the message prints the node and not value.
        const std::int64_t value = tooLarge ? range.max : node.get<std::int64_t>();
        if (tooLarge || value < range.min || value > range.max)
            fail(path, node.dump() + " is outside " + std::to_string(range.min) + ".." + std::to_string(range.max));
        return static_cast<int>(value);
    }

    // Refuses a key of object that is not one of known.
    static void onlyKeys(const Json& object, const std::string& path, std::initializer_list<std::string_view> known)
    {
        // Callers look up a member of the same node first, which proves it is an object. A list
        // would be walked here by its indexes and its entry 0 reported as an unknown key.
        for (const auto& item : object.items())
            if (std::find(known.begin(), known.end(), item.key()) == known.end())
                fail(join(path, shownKey(item.key()).c_str()), "unknown key");
    }

    static bool boolean(const Json& node, const std::string& path)
    {
        if (!node.is_boolean())
            fail(path, "expected true or false, found " + shortDump(node));
        return node.get<bool>();
    }

    // The limit counts UTF-8 bytes, not characters: a name of three common Chinese characters
    // takes nine.
    static std::string name(const Json& node, const std::string& path)
    {
        if (!node.is_string())
            fail(path, "expected a text, found " + shortDump(node));
        std::string text = node.get<std::string>();
        if (text.size() > preset_layout::kNameFieldSize)
            fail(path, shortDump(node) + " is " + std::to_string(text.size()) + " bytes; a name holds at most " +
                           std::to_string(preset_layout::kNameFieldSize));
        // A JSON escape can put a zero in the middle of a text, and std::string keeps it, so the
        // whole length is searched.
        if (text.find('\0') != std::string::npos)
            fail(path, "a name cannot hold a zero character");
        return text;
    }

    // The expected length comes from the target array's type. A bad entry throws with the earlier
    // ones already stored, so values must belong to a result that is thrown away on failure.
    template <std::size_t N>
    static void integers(const Json& object, const std::string& path, const char* key, std::array<int, N>& values,
                         Range range)
    {
        const std::string field = join(path, key);
        const Json& node = array(member(object, path, key), field, N);
        for (std::size_t i = 0; i < N; ++i)
            values[i] = integer(node[i], index(field, i), range);
    }

    // Checks the number of rows, then the length of each row against the target's own row, so a
    // bad cell is named like "highRoute[2][5]".
    template <typename Row, std::size_t N>
    static void routes(const Json& object, const std::string& path, const char* key, std::array<Row, N>& rows)
    {
        const std::string field = join(path, key);
        const Json& node = array(member(object, path, key), field, N);
        for (std::size_t row = 0; row < N; ++row) {
            const std::string rowPath = index(field, row);
            const Json& cells = array(node[row], rowPath, rows[row].size());
            for (std::size_t cell = 0; cell < rows[row].size(); ++cell)
                rows[row][cell] = integer(cells[cell], index(rowPath, cell), kRoutePercent);
        }
    }

    template <std::size_t N>
    static void inputs(const Json& object, const std::string& path, const char* key, std::array<InputModel, N>& models)
    {
        const std::string field = join(path, key);
        const Json& node = array(member(object, path, key), field, N);
        for (std::size_t i = 0; i < N; ++i) {
            const std::string item = index(field, i);
            models[i].phase = integer(member(node[i], item, "phase"), join(item, "phase"), kBit);
            // Stands after the first member call, which has by then refused anything but an
            // object.
            onlyKeys(node[i], item, {"phase", "disabled"});
            // Not held by files; checked for sense, dropped when written.
            models[i].disabled = integer(member(node[i], item, "disabled"), join(item, "disabled"), kBit);
        }
    }

    // An empty path adds no leading dot: "version" at the top level, but "modes[0].volumes"
    // further down.
    static std::string join(const std::string& path, const char* key)
    {
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

  private:
    [[noreturn]] static void fail(const std::string& path, const std::string& what)
    {
        // Leaves every level of reading at once; the helpers need no return codes, and code after
        // a failed check can rely on that check.
        throw FieldError{path + ": " + what};
    }

    // The value as compact JSON, cut to 40 characters: only as much of a large
    // list or object is written as is shown.
    static std::string shortDump(const Json& node)
    {
        // preview stops only once it has passed this limit, so a text longer than 40 is the sign
        // that something has to be cut. The result is then 37 characters of JSON and three dots.
        constexpr std::size_t kShown = 40;
        std::string text;
        preview(node, text, kShown);
        return text.size() > kShown ? text.substr(0, kShown - 3) + "..." : text;
    }

    // Appends node's compact JSON to text until text is longer than limit
    // (the depth it recurses to is bounded by PresetJsonBuilder::kMaxDepth).
    static void preview(const Json& node, std::string& text, std::size_t limit)
    {
        // A plain value is appended whole, whatever its length; the limit is looked at only
        // between the items of a list or object.
        if (!node.is_structured()) {
            text += node.dump();
            return;
        }
        text += node.is_array() ? '[' : '{';
        bool first = true;
        for (const auto& item : node.items()) {
            // Returning without the closing bracket does no harm, as the text is already past the
            // limit and shortDump cuts its end off.
            if (text.size() > limit)
                return;
            if (!first)
                text += ',';
            first = false;
            // Dumping the key as a JSON value gives it its quotes and escapes.
            if (node.is_object())
                text += Json(item.key()).dump() + ':';
            preview(item.value(), text, limit);
        }
        text += node.is_array() ? ']' : '}';
    }
};

// Builds the document while parsing, within what a preset can be, so that no
// document far from one is ever built whole (nor its nesting walked by
// recursion): an exported preset nests 6 levels deep, its largest object has
// 18 keys, its longest list 36 entries and it holds about 22,000 values. The
// first limit passed stops the parse at once. A key given twice would
// silently lose one of its values: noted, and refused once the text is known
// to be JSON.
class PresetJsonBuilder : public nlohmann::json_sax<Json> {
  public:
    // Counts open lists and objects, the outermost included: 32 may be open at once and the next
    // one is refused.
    static constexpr std::size_t kMaxDepth = 32;
    static constexpr std::size_t kMaxKeys = 64;
    static constexpr std::size_t kMaxEntries = 256;
    // Lists and objects count as values too, so [1,2] makes three.
    static constexpr std::size_t kMaxValues = 100000;

    // Complete only after a successful parse. The reference is into the builder, which must
    // outlive whatever is read through it.
    const Json& document() const { return _root; }
    // Why the parse stopped at a limit; empty when it did not.
    const std::string& limit() const { return _limit; }
    // The first key given twice in one object; empty when none was.
    const std::string& duplicate() const { return _duplicate; }

    // The callbacks below are called by the parser as it meets each token, and returning false
    // ends the parse. Plain values go through add, while lists and objects go through open and
    // stay open until their end arrives.
    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
    // The size argument is not used: JSON text does not state a length in advance, so the limits
    // are checked as entries arrive.
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        // The parser reports a key only inside an object, so there is a frame to take here.
        Frame& frame = _open.back();
        // Checked before the key is stored, so 64 keys fit and the next is refused.
        if (frame.node->size() >= kMaxKeys)
            return stop(pathOf() + ": more than " + std::to_string(kMaxKeys) +
                        " keys in one object; a preset has at most 18");
        // Earlier keys are already in the object, because each value is placed before the next key
        // arrives. The first repeated name is kept for the message.
        if (frame.node->contains(name) && _duplicate.empty())
            _duplicate = name;
        frame.key = std::move(name);
        return true;
    }

    // The parser's own message is dropped; presetFromJson reports only that the text is not valid
    // JSON.
    bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

  private:
    // A list or object still open, with the key its next value goes under.
    struct Frame {
        // Points into the tree under _root. It stays valid because an open node's parent gets no
        // new entry until the node is closed; adding one could move the parent's entries in
        // memory.
        Json* node;
        std::string key;
    };

    bool add(Json&& value)
    {
        return place(std::move(value)) != nullptr;
    }

    // value at its place in the open list or object (or as the document);
    // nullptr when a limit stops the parse.
    Json* place(Json&& value)
    {
        // Counted before anything is stored, so the value that crosses the limit never enters the
        // document.
        if (++_values > kMaxValues) {
            stop("the document holds more than " + std::to_string(kMaxValues) +
                 " values; a preset holds about 22000");
            return nullptr;
        }
        // With nothing open, the value is the document itself.
        if (_open.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Frame& frame = _open.back();
        if (frame.node->is_array()) {
            if (frame.node->size() >= kMaxEntries) {
                stop(pathOf() + ": more than " + std::to_string(kMaxEntries) +
                     " entries in one list; a preset has at most 36");
                return nullptr;
            }
            // Growing the list may move its earlier entries, but those are closed and no frame
            // points to them.
            frame.node->push_back(std::move(value));
            return &frame.node->back();
        }
        // A key given twice keeps its last value (the document is refused
        // anyway): keeping the first would leave a later list or object
        // without its own node to fill, as when "modes": 6 came first.
        Json& slot = (*frame.node)[frame.key];
        slot = std::move(value);
        return &slot;
    }

    // The container is put in its parent first and filled in place afterwards, so closing has
    // nothing to copy.
    bool open(Json&& container)
    {
        if (_open.size() >= kMaxDepth)
            return stop(pathOf() + ": lists and objects nested more than " + std::to_string(kMaxDepth) +
                        " deep; a preset nests 6");
        Json* node = place(std::move(container));
        if (!node)
            return false;
        // Pushed only after place has run, since place stores into whatever frame is last.
        _open.push_back({node, {}});
        return true;
    }

    // The parser reports an end only for something it has opened, so there is a frame to remove.
    bool close()
    {
        _open.pop_back();
        return true;
    }

    // Returns false so that callers can pass it straight on to the parser. The reason must not be
    // empty: a non-empty _limit is how presetFromJson tells a limit from a syntax error.
    bool stop(std::string reason)
    {
        _limit = std::move(reason);
        return false;
    }

    // The path of the innermost open list or object: "modes[2].volumes".
    std::string pathOf() const
    {
        std::string path;
        // Each frame but the last contributes the step to its child. With the document, "modes",
        // its third entry and "volumes" open, the steps are "modes", "[2]" and ".volumes". The
        // child is the newest entry of a list, hence size - 1.
        for (std::size_t i = 0; i + 1 < _open.size(); ++i) {
            const Json& parent = *_open[i].node;
            if (parent.is_array())
                path += "[" + std::to_string(parent.size() - 1) + "]";
            else
                path += (path.empty() ? "" : ".") + shownKey(_open[i].key);
        }
        return path.empty() ? std::string("the document") : path;
    }

    Json _root;
    std::vector<Frame> _open;
    std::size_t _values = 0;
    std::string _limit;
    std::string _duplicate;
};

// Reads one entry of "modes" into mode and throws FieldError at the first problem, leaving mode
// partly filled. The array lengths and ranges used here decide what an exported file may contain.
void readMode(const Json& json, const std::string& path, bool hasMix, ModeModel& mode)
{
    using R = Reader;
    // The result is not needed: the call makes sure json is an object before its keys are walked.
    // The same is done below for each band, crossover and noise.
    R::member(json, path, "volumes");
    if (hasMix)
        R::onlyKeys(json, path,
                    {"volumes", "delays", "phases", "equalizers", "crossOvers", "reserved", "masterVolume", "highRoute",
                     "highInputs", "lowRoute", "lowInputs", "digitRoute", "digitInputs", "mixSources", "mixRoute",
                     "mixInputs", "noises", "frequencyMix"});
    else
        R::onlyKeys(json, path,
                    {"volumes", "delays", "phases", "equalizers", "crossOvers", "reserved", "masterVolume", "highRoute",
                     "highInputs", "lowRoute", "lowInputs", "digitRoute", "digitInputs", "noises", "frequencyMix"});
    R::integers(json, path, "volumes", mode.volumes, kSigned16);
    R::integers(json, path, "delays", mode.delays, kUnsigned16);
    R::integers(json, path, "phases", mode.phases, kByte);

    const std::string eqPath = R::join(path, "equalizers");
    const Json& equalizers = R::array(R::member(json, path, "equalizers"), eqPath, kOutputCount);
    // The counts were checked by R::array, so the indexes stay inside both the JSON lists and the
    // model's arrays.
    for (int o = 0; o < kOutputCount; ++o) {
        const std::string channelPath = R::index(eqPath, o);
        const Json& channel = R::array(equalizers[o], channelPath, kBandCount);
        for (int b = 0; b < kBandCount; ++b) {
            const std::string bandPath = R::index(channelPath, b);
            const Json& node = channel[b];
            EqualizerModel& band = mode.equalizers[o][b];
            R::member(node, bandPath, "valid");
            R::onlyKeys(node, bandPath, {"valid", "gain", "frequency", "qValue"});
            band.valid = R::integer(R::member(node, bandPath, "valid"), R::join(bandPath, "valid"), kBit);
            band.gain = R::integer(R::member(node, bandPath, "gain"), R::join(bandPath, "gain"), kSigned16);
            band.frequency =
                R::integer(R::member(node, bandPath, "frequency"), R::join(bandPath, "frequency"), kUnsigned16);
            band.qValue = R::integer(R::member(node, bandPath, "qValue"), R::join(bandPath, "qValue"), kByte);
        }
    }

    const std::string filterPath = R::join(path, "crossOvers");
    const Json& crossOvers = R::array(R::member(json, path, "crossOvers"), filterPath, kOutputCount);
    for (int o = 0; o < kOutputCount; ++o) {
        const std::string item = R::index(filterPath, o);
        const Json& node = crossOvers[o];
        CrossOverModel& crossOver = mode.crossOvers[o];
        R::member(node, item, "highFrequency");
        R::onlyKeys(node, item, {"highFrequency", "highSlope", "lowFrequency", "lowSlope"});
        crossOver.highFrequency =
            R::integer(R::member(node, item, "highFrequency"), R::join(item, "highFrequency"), kUnsigned16);
        crossOver.highSlope = R::integer(R::member(node, item, "highSlope"), R::join(item, "highSlope"), kSigned8);
        crossOver.lowFrequency =
            R::integer(R::member(node, item, "lowFrequency"), R::join(item, "lowFrequency"), kUnsigned16);
        crossOver.lowSlope = R::integer(R::member(node, item, "lowSlope"), R::join(item, "lowSlope"), kSigned8);
    }

    R::integers(json, path, "reserved", mode.reserved, kByte);
    mode.masterVolume = R::integer(R::member(json, path, "masterVolume"), R::join(path, "masterVolume"), kSigned8);
    R::routes(json, path, "highRoute", mode.highRoute);
    R::inputs(json, path, "highInputs", mode.highInputs);
    R::routes(json, path, "lowRoute", mode.lowRoute);
    R::inputs(json, path, "lowInputs", mode.lowInputs);
    R::routes(json, path, "digitRoute", mode.digitRoute);
    R::inputs(json, path, "digitInputs", mode.digitInputs);
    // Mirrors the condition in modeToJson. Without a mix the three fields keep the values the
    // model was constructed with.
    if (hasMix) {
        R::integers(json, path, "mixSources", mode.mixSources, kByte);
        R::routes(json, path, "mixRoute", mode.mixRoute);
        R::inputs(json, path, "mixInputs", mode.mixInputs);
    }

    const std::string noisePath = R::join(path, "noises");
    const Json& noises = R::array(R::member(json, path, "noises"), noisePath, kNoiseCount);
    for (int n = 0; n < kNoiseCount; ++n) {
        const std::string item = R::index(noisePath, n);
        const Json& node = noises[n];
        NoiseModel& noise = mode.noises[n];
        R::member(node, item, "isOn");
        R::onlyKeys(node, item, {"isOn", "value", "time", "standby"});
        noise.isOn = R::integer(R::member(node, item, "isOn"), R::join(item, "isOn"), kBit);
        noise.value = R::integer(R::member(node, item, "value"), R::join(item, "value"), kSigned8);
        noise.time = R::integer(R::member(node, item, "time"), R::join(item, "time"), kSigned8);
        // A real JSON boolean, unlike isOn above, which is the number 0 or 1.
        noise.standby = R::boolean(R::member(node, item, "standby"), R::join(item, "standby"));
    }
    R::integers(json, path, "frequencyMix", mode.frequencyMix, kSigned8);
}

} // namespace

std::string presetToJson(const PresetContent& content)
{
    // A version without a layout gives a null pointer and is written without the mix fields. Such
    // a text cannot be read back, as the reader takes versions 5 and 6 only.
    const bool hasMix =
        preset_layout::layoutOf(content.version) != nullptr && preset_layout::layoutOf(content.version)->hasMix;
    Json json;
    json["version"] = content.version;
    Json modes = Json::array();
    for (const ModeModel& mode : content.modes)
        modes.push_back(modeToJson(mode, hasMix));
    json["modes"] = std::move(modes);
    json["source"] = content.source;
    json["bluetoothSlave"] = content.bluetoothSlave;
    json["savedModes"] = content.savedModes;
    json["inputNames"] = list(content.inputNames);
    json["outputNames"] = list(content.outputNames);
    json["eqValidNumbers"] = list(content.eqValidNumbers);
    // Indents by two spaces. The library's dump throws on text that is not valid UTF-8, so names
    // must be valid before they get here.
    return json.dump(2) + "\n";
}

// On failure it returns false with the reason in error and leaves content as it was. On success
// error is not touched, so callers should go by the return value.
bool presetFromJson(const std::string& text, PresetContent& content, std::string& error)
{
    PresetJsonBuilder builder;
    const bool parsed = Json::sax_parse(text, &builder);
    // Asked before parsed, because a parse stopped by a limit returns false as well and would
    // otherwise be reported as invalid JSON.
    if (!builder.limit().empty()) {
        error = builder.limit();
        return false;
    }
    if (!parsed) {
        error = "not valid JSON";
        return false;
    }
    if (!builder.duplicate().empty()) {
        error = "the key \"" + shownKey(builder.duplicate()) + "\" appears twice in one object";
        return false;
    }
    // The Reader calls below hand out references into this document, so builder has to live until
    // they are done.
    const Json& json = builder.document();
    try {
        using R = Reader;
        PresetContent result;
        // Looking up the version first also proves that the document is an object, which onlyKeys
        // relies on.
        const Json& version = R::member(json, "", "version");
        R::onlyKeys(json, "", {"version", "modes", "source", "bluetoothSlave", "savedModes", "inputNames", "outputNames",
                               "eqValidNumbers"});
        // The next line uses layoutOf's result without a null check and counts on this range: a
        // version let in here must have a layout.
        result.version = R::integer(version, "version", Range{5, 6});
        const bool hasMix = preset_layout::layoutOf(result.version)->hasMix;
        const Json& modes = R::array(R::member(json, "", "modes"), "modes", kModeCount);
        for (int m = 0; m < kModeCount; ++m)
            readMode(modes[m], R::index("modes", m), hasMix, result.modes[m]);
        result.source = R::integer(R::member(json, "", "source"), "source", kByte);
        result.bluetoothSlave = R::boolean(R::member(json, "", "bluetoothSlave"), "bluetoothSlave");
        result.savedModes = R::integer(R::member(json, "", "savedModes"), "savedModes", kByte);
        // Both lists are read alike and must have kOutputCount entries, the input names too. Each
        // pair joins a key to the array it fills.
        for (const auto& [key, names] :
             {std::pair{"inputNames", &result.inputNames}, std::pair{"outputNames", &result.outputNames}}) {
            const Json& node = R::array(R::member(json, "", key), key, kOutputCount);
            for (int i = 0; i < kOutputCount; ++i)
                (*names)[i] = R::name(node[i], R::index(key, i));
        }
        R::integers(json, "", "eqValidNumbers", result.eqValidNumbers, kByte);
        // Values the screens cannot set would reach the DSP as something else.
        if (const std::string problem = PresetLimits::problem(result); !problem.empty()) {
            error = problem;
            return false;
        }
        // The only place content is written, after every check has passed, so the caller never
        // sees half a preset.
        content = std::move(result);
        return true;
    } catch (const FieldError& fault) {
        // Only Reader's own failures are turned into a message here; other exceptions go on to the
        // caller.
        error = fault.message;
        return false;
    }
}

} // namespace korvell
