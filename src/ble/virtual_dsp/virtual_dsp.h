#pragma once

#include "ble/virtual_dsp/host_frame.h"
#include "ble/virtual_dsp/host_frame_assembler.h"
#include "ble/virtual_dsp/virtual_dsp_settings.h"
#include "ble/virtual_dsp/virtual_dsp_state.h"
#include "core/util/bytes.h"
#include "core/util/local_date_time.h"
#include "core/util/scheduler.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvell {

// A simulated DSP: the device side of the wire protocol. It rebuilds the host's
// frames from the written pieces, answers the greeting and the password,
// sends its identity, reserve-button names and complete parameter set once a
// connection is accepted, applies every parameter command and import slice to
// its own state and acknowledges the slices. Its notifications go out in pieces
// of the configured size, paced on Scheduler::current(), never synchronously
// inside a write. Standard C++ only; the platform channel around it is thin.
class VirtualDsp {
public:
    // One notification of the notify characteristic.
    using NotifyHandler = std::function<void(const Bytes&)>;
    // The device ends the link on its own (a fault injected by a test).
    using LinkDropHandler = std::function<void()>;

    struct HostAck {
        int ackCode = 0;
        int result = 0;
        bool operator==(const HostAck&) const = default;
    };

    explicit VirtualDsp(VirtualDspSettings settings = {}, VirtualDspState state = {});
    VirtualDsp(const VirtualDsp&) = delete;
    VirtualDsp& operator=(const VirtualDsp&) = delete;
    ~VirtualDsp();

    void setNotifyHandler(NotifyHandler handler) { _notify = std::move(handler); }
    void setLinkDropHandler(LinkDropHandler handler) { _linkDrop = std::move(handler); }

    // Link events, called by the channel.
    void linkUp();
    // The link ended: a partly written frame and every pending notification are
    // dropped and the next connection must greet (and authenticate) again.
    void linkDown();
    void setNotificationsEnabled(bool enabled);
    // One piece written by the host to the write characteristic.
    void write(const Bytes& piece);

    // Sends an EqualizerMaskMessage for channel, with the mask of its working parameters.
    void sendEqualizerMask(int channel);
    // Replaces the faults to show (tests).
    void setFaults(const VirtualDspSettings::Faults& faults) { _settings.faults = faults; }

    // Read API for tests and the demo.
    const VirtualDspSettings& settings() const { return _settings; }
    const VirtualDspState& state() const { return _state; }
    bool connected() const { return _connected; }
    bool notificationsEnabled() const { return _notificationsEnabled; }
    bool passwordRequired() const { return _passwordRequired; }
    // True when pin is the password the device currently asks for.
    bool passwordMatches(int pin) const { return pin == _password; }
    bool passwordAccepted() const { return _accepted; }
    // Version-1 command codes in arrival order (applied or not).
    const std::vector<int>& commandsSeen() const { return _commandsSeen; }
    // Import slices applied, in arrival order.
    const std::vector<int>& importSlices() const { return _importSlices; }
    const std::vector<HostAck>& hostAcks() const { return _hostAcks; }
    // The host's date and time from its last greeting.
    std::optional<LocalDateTime> hostTime() const { return _hostTime; }
    // Downloads sent to their last byte.
    int downloadsSent() const { return _downloadsSent; }
    // True while notifications are waiting to go out.
    bool transmitting() const { return !_outgoing.empty(); }

private:
    struct Outgoing {
        Bytes frame;
        bool download = false;
        std::size_t sent = 0;
    };

    void handle(const virtual_dsp::HostFrame& frame);
    void handleV1(const virtual_dsp::HostFrame& frame);
    void handleImport(const virtual_dsp::HostFrame& frame);
    void greet(const virtual_dsp::HostFrame& frame);
    void authenticate(const virtual_dsp::HostFrame& frame);
    void changePassword(const virtual_dsp::HostFrame& frame);
    void accept();
    void queueDownload();
    void queue(Bytes frame, bool download = false);
    void schedulePump();
    void pump();
    void dropLink();

    VirtualDspSettings _settings;
    VirtualDspState _state;
    virtual_dsp::HostFrameAssembler _assembler;
    NotifyHandler _notify;
    LinkDropHandler _linkDrop;

    bool _connected = false;
    bool _notificationsEnabled = false;
    bool _passwordRequired = false;
    int _password = 0;
    bool _accepted = false;
    int _acksThisLink = 0;

    std::deque<Outgoing> _outgoing;
    Scheduler::TimerId _pumpTimer = Scheduler::kNoTimer;
    // Timers hold a weak reference, so a timer that outlives the device does nothing.
    std::shared_ptr<VirtualDsp*> _self;

    std::vector<int> _commandsSeen;
    std::vector<int> _importSlices;
    std::vector<HostAck> _hostAcks;
    std::optional<LocalDateTime> _hostTime;
    int _downloadsSent = 0;
};

} // namespace korvell
