#pragma once

#include "core/bus/topic_subscription.h"
#include "core/util/local_date_time.h"
#include "core/util/state_notifier.h"

#include <optional>
#include <string>

namespace korvell {

// State notifier: the link to the DSP, download progress, identity, names and
// reserve buttons. Its values live in DataCenter. Created on first access, when
// it starts following "kite-topic-connection": 0 disconnect(), 1 connect(),
// 2 greets the DSP with an InitMessage, 3 init().
class Device : public StateNotifier<Device> {
    friend class StateNotifier<Device>;

public:
    // Fixed for the whole run: the "Normal" role, with MODE 1 and MODE 2 writable.
    static constexpr int roleId = 2;
    // Months from activation to the end of the warranty.
    static constexpr int kWarrantyMonths = 18;

    // Display name of input or output i: the custom name, or "1L", "1R" ... "8R".
    std::string inputName(int i) const;
    std::string outputName(int i) const;
    // The custom names as stored ("" when none).
    std::string customInputName(int i) const;
    std::string customOutputName(int i) const;
    // The default display name of channel i ("1L" for 0, "3R" for 5).
    static std::string defaultName(int i);

    bool reserveButtonEnabled(int i) const;
    std::optional<std::string> reserveButtonName(int i) const;
    bool reserveButtonChecked(int i) const;

    // "YYYY-MM-DD" of the activation, "0000-00-00" before any is known.
    std::string activationDate() const;
    // True once the warranty has ended: from local midnight after the day that
    // lies 18 months after the activation. False without an activation.
    bool expired() const;
    // The first moment at which expired() is true, if there is an activation.
    static std::optional<LocalDateTime> warrantyEnd(const LocalDateTime& activatedAt);

    static void connect();
    static void disconnect();
    static void init();
    // Notifies Device and every parameter notifier, so all screens redraw.
    static void refresh();
    // The frame layer reports how much of the download frame has arrived: sets
    // DataCenter::downloadProgress to received / total, notifies, and when the frame
    // is complete (received == total) publishes "kite-topic-init-finished" 0.
    static void setDownloadProgress(int total, int received);
    static void setReserveButtonChecked(int i, bool checked);

    // Trims blanks at both ends; a blank result changes and sends nothing.
    void setInputName(int i, const std::string& text);
    void setOutputName(int i, const std::string& text);
    void setBluetoothSlave(bool on);
    // Stores the name exactly as given, "" (no custom name) included, and
    // sends it: undo and redo of a rename.
    void restoreInputName(int i, const std::string& text);
    void restoreOutputName(int i, const std::string& text);

private:
    Device();
    void _onConnection(int payload);
    void _rename(int kind, int i, const std::string& text);
    void _storeName(int kind, int i, const std::string& name);

    TopicSubscription _connection;
};

} // namespace korvell
