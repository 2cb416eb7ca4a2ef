/*
 * Connects the device screens with DataCenter and the DSP: readers fetch from the store, editors
 * write to it before calling notify(), and names and the Bluetooth setting are then sent through
 * MessageCenter. Connection topic payloads enter at _onConnection(), which moves the link flags. A
 * typed name passes through _rename() to be checked and trimmed, while undo and redo reach
 * _storeName() through the restore methods. The warranty dates are plain year, month and day
 * arithmetic that leans on normalize() to repair days past a month's end.
 */
#include "core/models/device.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/models/edit_scope.h"
#include "core/link/session_password.h"
#include "core/models/bass.h"
#include "core/models/cross_over.h"
#include "core/models/delay.h"
#include "core/models/effect.h"
#include "core/models/equalizer.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/noise.h"
#include "core/models/phase.h"
#include "core/models/source.h"
#include "core/models/volume.h"
#include "core/protocol/v1/bluetooth_slave_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/v1/rename_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/store/device_baseline.h"
#include "core/util/console.h"
#include "core/util/local_clock.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace korvell {

namespace {

// The same bound serves inputs and outputs, so both name lists must hold at least kOutputCount
// entries.
bool validChannel(int i) { return i >= 0 && i < kOutputCount; }
bool validReserveButton(int i) { return i >= 0 && i < kReserveButtonCount; }

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, because month - 1 indexes the table without a check.
int daysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Moves a day that lies past its month's end into the following month(s).
void normalize(int& year, int& month, int& day)
{
    // The month length is looked up again on each pass because year and month may have moved: 31
    // February 2025 becomes 3 March.
    while (day > daysInMonth(year, month)) {
        day -= daysInMonth(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

// Blanks as a user may type them, including the no-break and the ideographic space.
constexpr std::array<std::string_view, 8> kBlanks{" ", "\t", "\n", "\r", "\f", "\v", "\xC2\xA0", "\xE3\x80\x80"};

std::string trimBlanks(const std::string& text)
{
    std::string_view rest = text;
    // Passes repeat until one strips nothing, since removing a blank can expose another that
    // stands earlier in the table. Blanks are compared as whole byte sequences, so a multi-byte
    // character is not cut in half.
    for (bool trimmed = true; trimmed && !rest.empty();) {
        trimmed = false;
        for (const std::string_view blank : kBlanks) {
            if (rest.starts_with(blank)) {
                rest.remove_prefix(blank.size());
                trimmed = true;
            }
            if (rest.ends_with(blank)) {
                rest.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return std::string(rest);
}

} // namespace

// The handler captures this, so the object must stay at its address while the subscription lives.
Device::Device() : _connection(topics::kConnection, [this](int payload) { _onConnection(payload); }) {}

void Device::_onConnection(int payload)
{
    switch (payload) {
    case 0:
        // disconnect() comes last because it notifies, and observers should run after the password
        // and the baseline have been dealt with.
        SessionPassword::forget();
        DeviceBaseline::linkEnded();
        disconnect();
        break;
    case 1:
        connect();
        break;
    case 2:
        // The greeting starts the authentication and identification exchange.
        MessageCenter::sendMessage(InitMessage(LocalClock::now()));
        break;
    case 3:
        init();
        break;
    default:
        break;
    }
}

std::string Device::defaultName(int i)
{
    if (!validChannel(i))
        return {};
    // Two neighbouring channels share a number, and even indexes are the left side: 14 gives 14 /
    // 2 + 1 = 8 and "8L".
    return std::to_string(i / 2 + 1) + (i % 2 == 0 ? "L" : "R");
}

std::string Device::inputName(int i) const
{
    // A bad index yields "" from both lookups, so the caller gets an empty name rather than an
    // error.
    const std::string custom = customInputName(i);
    return custom.empty() ? defaultName(i) : custom;
}

std::string Device::outputName(int i) const
{
    const std::string custom = customOutputName(i);
    return custom.empty() ? defaultName(i) : custom;
}

std::string Device::customInputName(int i) const
{
    return validChannel(i) ? DataCenter::inputNames[static_cast<std::size_t>(i)] : std::string();
}

std::string Device::customOutputName(int i) const
{
    return validChannel(i) ? DataCenter::outputNames[static_cast<std::size_t>(i)] : std::string();
}

bool Device::reserveButtonEnabled(int i) const
{
    // An empty name is what marks a button as disabled; there is no separate flag for it.
    return validReserveButton(i) && !DataCenter::reserveButtons[static_cast<std::size_t>(i)].empty();
}

std::optional<std::string> Device::reserveButtonName(int i) const
{
    if (!reserveButtonEnabled(i))
        return std::nullopt;
    return DataCenter::reserveButtons[static_cast<std::size_t>(i)];
}

bool Device::reserveButtonChecked(int i) const
{
    // Independent of reserveButtonEnabled(): the flag of a button without a name is still
    // reported.
    return validReserveButton(i) && DataCenter::reserveFlags[static_cast<std::size_t>(i)];
}

std::string Device::activationDate() const
{
    if (!DataCenter::activatedAt)
        return "0000-00-00";
    const LocalDateTime& at = *DataCenter::activatedAt;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", at.year, at.month, at.day);
    return text;
}

std::optional<LocalDateTime> Device::warrantyEnd(const LocalDateTime& activatedAt)
{
    // The month check protects the table in daysInMonth(). The day is only held to 31, so 31 April
    // passes and is moved to 1 May style dates by normalize().
    if (activatedAt.month < 1 || activatedAt.month > 12 || activatedAt.day < 1 || activatedAt.day > 31)
        return std::nullopt;
    // Month 0 of the count stands for December of the year before.
    const int months = activatedAt.year * 12 + activatedAt.month + kWarrantyMonths;
    // June 2023 gives 2023 * 12 + 6 + 18 = 24300, which divides to year 2025 with month 0 and is
    // corrected to December 2024.
    int year = months / 12;
    int month = months % 12;
    if (month == 0) {
        month = 12;
        --year;
    }
    int day = activatedAt.day;
    normalize(year, month, day);
    // The warranty covers the whole end day: it ends at the following midnight.
    ++day;
    // Needed a second time because the added day can cross a month's end: activation on 30
    // December 2023 leads to 30 June 2025, then day 31, then 1 July.
    normalize(year, month, day);
    return LocalDateTime{year, month, day, 0, 0, 0};
}

bool Device::expired() const
{
    if (!DataCenter::activatedAt)
        return false;
    const auto end = warrantyEnd(*DataCenter::activatedAt);
    // The comparison includes the end moment itself. An activation date that warrantyEnd() refuses
    // counts as not expired.
    return end && LocalClock::now() >= *end;
}

void Device::connect()
{
    DataCenter::connected = true;
    notify();
}

void Device::disconnect()
{
    DataCenter::connected = false;
    // Cleared together with the link, so that after a reconnect the data does not count as
    // downloaded until init() runs.
    DataCenter::downloaded = false;
    notify();
}

void Device::init()
{
    // Set before refresh() so that observers already see the download as complete.
    DataCenter::downloaded = true;
    refresh();
}

void Device::refresh()
{
    // A notifier left out of this list would leave its observers without a signal after a download
    // or a mode switch.
    Device::notify();
    Source::notify();
    Effect::notify();
    Volume::notify();
    Delay::notify();
    Mute::notify();
    Bass::notify();
    Phase::notify();
    Mix::notify();
    Equalizer::notify();
    CrossOver::notify();
    Noise::notify();
}

void Device::setDownloadProgress(int total, int received)
{
    // Keeps the stored fraction within 0 to 1 and rules out a division by zero.
    if (total <= 0 || received < 0 || received > total) {
        consoleLine("setDownloadProgress: ignored " + std::to_string(received) + " of " + std::to_string(total));
        return;
    }
    // The cast comes before the division: 50 of 200 gives 0.25, where integer division would give
    // 0.
    DataCenter::downloadProgress = static_cast<double>(received) / total;
    notify();
    // Published after notify(), so progress observers get 1.0 before the finished topic goes out.
    // A repeated full report publishes it again.
    if (received == total)
        TopicBus::instance().publish(topics::kDownloadFinished, 0);
}

void Device::setReserveButtonChecked(int i, bool checked)
{
    if (!validReserveButton(i)) {
        consoleLine("setReserveButtonChecked: no reserve button " + std::to_string(i));
        return;
    }
    // Changes the store only; no message goes to the DSP and no history step is made.
    DataCenter::reserveFlags[static_cast<std::size_t>(i)] = checked;
    notify();
}

void Device::setInputName(int i, const std::string& text) { _rename(RenameMessage::kInputKind, i, text); }

void Device::setOutputName(int i, const std::string& text) { _rename(RenameMessage::kOutputKind, i, text); }

void Device::_rename(int kind, int i, const std::string& text)
{
    if (!validChannel(i)) {
        consoleLine("rename: no channel " + std::to_string(i));
        return;
    }
    // The check below looks at the trimmed text, so a name of blanks only cannot erase a custom
    // name. Only the restore methods can store "".
    const std::string name = trimBlanks(text);
    if (name.empty())
        return;
    _storeName(kind, i, name);
}

// Expects a checked channel index, since the name arrays are accessed without a test here.
void Device::_storeName(int kind, int i, const std::string& name)
{
    const Parameter field = kind == RenameMessage::kInputKind ? Parameter::InputName : Parameter::OutputName;
    // Must exist before the name is written, because it reads the old value now and the new one on
    // leaving. An input's index goes in the third member of ParameterId, behind -1, and an
    // output's in the second.
    const EditScope scope({field == Parameter::InputName ? ParameterId{field, -1, i} : ParameterId{field, i}}, false);
    auto& names = kind == RenameMessage::kInputKind ? DataCenter::inputNames : DataCenter::outputNames;
    names[static_cast<std::size_t>(i)] = name;
    notify();
    MessageCenter::sendMessage(RenameMessage(kind, i, names[static_cast<std::size_t>(i)]));
}

// Bypasses _rename() so that neither trimming nor the blank check alters a recorded name.
void Device::restoreInputName(int i, const std::string& text)
{
    if (validChannel(i))
        _storeName(RenameMessage::kInputKind, i, text);
}

void Device::restoreOutputName(int i, const std::string& text)
{
    if (validChannel(i))
        _storeName(RenameMessage::kOutputKind, i, text);
}

void Device::setBluetoothSlave(bool on)
{
    // Opened before the assignment so that the previous setting is captured for the history.
    const EditScope scope({ParameterId{Parameter::BluetoothSlave}}, false);
    DataCenter::bluetoothSlave = on;
    notify();
    MessageCenter::sendMessage(BluetoothSlaveMessage(DataCenter::bluetoothSlave));
}

} // namespace korvell
