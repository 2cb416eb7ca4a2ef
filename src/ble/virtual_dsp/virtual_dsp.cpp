/*
 * Plays the device's end of the link. Written pieces pass through the assembler to handle(), which
 * changes _state, the session or the password, and replies are queued as whole frames that a timer
 * sends piece by piece. A session needs linkUp, then acceptance through a greeting or an
 * authentication; until then parameter commands and import slices are ignored. linkDown stops the
 * timer and discards what is still queued.
 */
#include "ble/virtual_dsp/virtual_dsp.h"

#include "ble/virtual_dsp/dsp_band_mask.h"
#include "ble/virtual_dsp/dsp_byte_reader.h"
#include "ble/virtual_dsp/device_reports.h"
#include "ble/virtual_dsp/download_encoder.h"
#include "ble/virtual_dsp/dsp_codes.h"
#include "ble/virtual_dsp/dsp_frame.h"
#include "ble/virtual_dsp/host_command_applier.h"
#include "ble/virtual_dsp/import_slice.h"
#include "core/util/console.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <string>
#include <utility>

namespace korvell {

using namespace virtual_dsp;
using namespace virtual_dsp::dsp_codes;

namespace {

constexpr std::size_t kNameBytes = 10;
constexpr std::size_t kReserveNameBytes = 20;

void log(const std::string& text) { consoleLine("virtual DSP: " + text); }

} // namespace

// _self holds the object's own address; timer callbacks keep a weak reference to it, which expires
// with the object.
VirtualDsp::VirtualDsp(VirtualDspSettings settings, VirtualDspState state)
    : _settings(std::move(settings)), _state(std::move(state)), _self(std::make_shared<VirtualDsp*>(this))
{
    // Texts the device could not send whole are cut at a character boundary.
    for (auto& name : _settings.reserveButtonNames)
        name = truncateUtf8(name, kReserveNameBytes);
    for (auto* names : {&_state.inputNames, &_state.outputNames})
        for (auto& name : *names)
            name = truncateUtf8(name, kNameBytes);
    // A size of 0 would keep pump() rescheduling itself without ever sending a byte.
    _settings.notificationSize = std::max<std::size_t>(_settings.notificationSize, 1);
    // changePassword replaces these two copies and leaves _settings as given.
    _passwordRequired = _settings.passwordRequired;
    _password = _settings.password;
}

VirtualDsp::~VirtualDsp() = default;

void VirtualDsp::linkUp()
{
    _connected = true;
    _accepted = false;
    _acksThisLink = 0;
    log("connected");
}

void VirtualDsp::linkDown()
{
    if (_pumpTimer != Scheduler::kNoTimer)
        Scheduler::current().cancel(_pumpTimer);
    _pumpTimer = Scheduler::kNoTimer;
    if (!_outgoing.empty())
        log("link down, " + std::to_string(_outgoing.size()) + " frames not sent");
    _outgoing.clear();
    // A half-received frame must not be joined to the first bytes of the next link.
    _assembler.clear();
    _connected = false;
    _notificationsEnabled = false;
    _accepted = false;
    log("disconnected");
}

void VirtualDsp::setNotificationsEnabled(bool enabled)
{
    _notificationsEnabled = enabled;
}

void VirtualDsp::write(const Bytes& piece)
{
    if (!_connected) {
        log("write without a link ignored");
        return;
    }
    for (const HostFrame& frame : _assembler.feed(piece))
        handle(frame);
}

void VirtualDsp::handle(const HostFrame& frame)
{
    if (frame.version == 2) {
        if (frame.code == kV2Import)
            handleImport(frame);
        else
            log("unknown version-2 code " + std::to_string(frame.code) + " ignored");
        return;
    }
    // Recorded before any check, so ignored commands are listed too; version-2 frames are not.
    _commandsSeen.push_back(frame.code);
    handleV1(frame);
}

void VirtualDsp::handleV1(const HostFrame& frame)
{
    // These codes are handled ahead of the acceptance test, since greeting and authentication are
    // what lead to acceptance.
    switch (frame.code) {
    case kInit:
        greet(frame);
        return;
    case kAuthenticate:
        authenticate(frame);
        return;
    case kAck: {
        DspByteReader reader(frame.payload);
        HostAck ack;
        ack.ackCode = reader.byte();
        ack.result = reader.byte();
        _hostAcks.push_back(ack);
        return;
    }
    default:
        break;
    }
    if (!_accepted) {
        log("command " + std::to_string(frame.code) + " before authentication ignored");
        return;
    }
    if (frame.code == kPassword) {
        changePassword(frame);
        return;
    }
    if (frame.code == kReset) {
        HostCommandApplier::factoryReset(_state);
        log("factory configuration restored");
        queueDownload();
        return;
    }
    // A Rejected outcome gives no console line here and, like Applied, queues no reply to the
    // host.
    if (HostCommandApplier::apply(frame, _settings, _state) == HostCommandApplier::Outcome::NotCovered)
        log("command " + std::to_string(frame.code) + " not handled");
}

void VirtualDsp::greet(const HostFrame& frame)
{
    DspByteReader reader(frame.payload);
    // The 8 payload bytes are one skipped byte, a 16-bit year and five single bytes.
    reader.skip(1);
    LocalDateTime time;
    time.year = reader.u16();
    time.month = reader.byte();
    time.day = reader.byte();
    time.hour = reader.byte();
    time.minute = reader.byte();
    time.second = reader.byte();
    _hostTime = time;

    // Every greeting starts a new session.
    _accepted = false;
    if (_passwordRequired) {
        log("password needed");
        queue(DeviceReports::reply(kReplyPasswordNeeded));
        return;
    }
    // Without a password the identity itself tells the host that it is accepted.
    accept();
}

void VirtualDsp::authenticate(const HostFrame& frame)
{
    DspByteReader reader(frame.payload);
    reader.skip(1);
    const auto pin = static_cast<int>(reader.u32());
    // A repeated authentication gets the reply alone, not a second identity and download.
    if (_accepted) {
        queue(DeviceReports::reply(kReplyAccepted));
        return;
    }
    if (_passwordRequired && pin != _password) {
        log("password wrong");
        queue(DeviceReports::reply(kReplyPasswordWrong));
        return;
    }
    log("password accepted");
    queue(DeviceReports::reply(kReplyAccepted));
    accept();
}

void VirtualDsp::changePassword(const HostFrame& frame)
{
    DspByteReader reader(frame.payload);
    const std::uint32_t pin = reader.u32();
    // Tested while still unsigned, so the conversion to int below cannot overflow. The running
    // session stays accepted; the new password counts from the next greeting or link.
    if (pin > 999999) {
        log("password change rejected: not six digits");
        return;
    }
    _password = static_cast<int>(pin);
    _passwordRequired = true;
    log("password changed");
}

void VirtualDsp::accept()
{
    // Identity, reserve buttons and parameter set reach the host in this order, as _outgoing is
    // first in, first out.
    _accepted = true;
    queue(DeviceReports::identity(_settings));
    queue(DeviceReports::reserveButtons(_settings));
    queueDownload();
}

void VirtualDsp::queueDownload()
{
    // The exchange clears the hook as it takes it, so it fires for one download. It runs before
    // encoding, so that download already carries the change.
    if (auto change = std::exchange(_settings.faults.changeBeforeDownload, nullptr)) {
        change(_state);
        log("a value was changed behind the host's back");
    }
    auto& faults = _settings.faults;
    Bytes frame;
    // The body is cut before framing, so DspFrame::v2 is given the short body as if it were
    // complete.
    if (faults.shortenDownloadBody) {
        Bytes body = DownloadEncoder::body(_settings, _state);
        body.resize(std::min(body.size(), *faults.shortenDownloadBody));
        frame = DspFrame::v2(body);
        faults.shortenDownloadBody.reset();
    } else {
        frame = DownloadEncoder::frame(_settings, _state);
    }
    // Done after framing, so no checksum is adapted to the inverted byte, for example 0x12 turned
    // into 0xED. An offset past the end changes nothing but still uses up the fault.
    if (faults.corruptDownloadByte) {
        if (*faults.corruptDownloadByte < frame.size())
            frame[*faults.corruptDownloadByte] ^= 0xFF;
        faults.corruptDownloadByte.reset();
    }
    log("sending the parameter set, " + std::to_string(frame.size()) + " bytes");
    queue(std::move(frame), true);
}

void VirtualDsp::handleImport(const HostFrame& frame)
{
    if (!_accepted) {
        log("import slice before authentication ignored");
        return;
    }
    const auto slice = ImportSlice::apply(frame.payload, _settings.protocolVersion, _state);
    if (!slice)
        return;
    _importSlices.push_back(*slice);
    // Counts the slices applied since linkUp, acknowledged or not. With withholdAck at 3 the third
    // slice is applied but left unanswered, once.
    ++_acksThisLink;
    auto& withhold = _settings.faults.withholdAck;
    if (withhold && *withhold == _acksThisLink) {
        withhold.reset();
        log("import slice " + std::to_string(*slice) + " applied, acknowledgement withheld");
        return;
    }
    queue(DeviceReports::importAck(*slice));
}

void VirtualDsp::sendEqualizerMask(int channel)
{
    if (channel < 0 || channel >= kOutputCount) {
        log("no output " + std::to_string(channel));
        return;
    }
    queue(DeviceReports::equalizerMask(channel, DspBandMask::of(_state.working.equalizers[channel])));
}

void VirtualDsp::queue(Bytes frame, bool download)
{
    // Without a link the frame is discarded, not kept for the next session.
    if (!_connected)
        return;
    _outgoing.push_back(Outgoing{std::move(frame), download, 0});
    schedulePump();
}

void VirtualDsp::schedulePump()
{
    // At most one timer is pending; pump() sends one piece and comes back here for the next.
    if (_pumpTimer != Scheduler::kNoTimer || _outgoing.empty())
        return;
    std::weak_ptr<VirtualDsp*> self = _self;
    // The id is known only once startTimer returns, so the callback shares it through a pointer.
    auto id = std::make_shared<Scheduler::TimerId>(Scheduler::kNoTimer);
    *id = Scheduler::current().startTimer(_settings.notificationInterval, [self, id] {
        const auto alive = self.lock();
        // A callback whose timer was cancelled or replaced finds a different id here and does
        // nothing.
        if (!alive || (*alive)->_pumpTimer != *id)
            return;
        (*alive)->_pumpTimer = Scheduler::kNoTimer;
        (*alive)->pump();
    });
    _pumpTimer = *id;
}

void VirtualDsp::pump()
{
    if (_outgoing.empty())
        return;
    Outgoing& current = _outgoing.front();
    // With a notification size of 20, a 45-byte frame goes out as 20, 20 and 5 bytes on three
    // ticks.
    std::size_t size = std::min(_settings.notificationSize, current.frame.size() - current.sent);
    bool drop = false;
    auto& dropAfter = _settings.faults.dropLinkAfterDownloadBytes;
    // The last piece is shortened so that the link drops at the exact byte: a limit of 50 with 40
    // sent cuts a 20-byte piece to 10.
    if (current.download && dropAfter && current.sent + size >= *dropAfter) {
        size = *dropAfter > current.sent ? *dropAfter - current.sent : 0;
        dropAfter.reset();
        drop = true;
    }
    if (size > 0) {
        const auto begin = current.frame.begin() + static_cast<std::ptrdiff_t>(current.sent);
        const Bytes piece(begin, begin + static_cast<std::ptrdiff_t>(size));
        // Advances even when notifications are off, so such a piece is lost and not sent later.
        current.sent += size;
        if (_notificationsEnabled && _notify)
            _notify(piece);
        else if (!_notificationsEnabled)
            log("notifications not enabled, piece dropped");
    }
    // dropLink empties _outgoing, so current must not be used after it.
    if (drop) {
        dropLink();
        return;
    }
    // A download ended by a drop has returned above and is not counted.
    if (current.sent == current.frame.size()) {
        if (current.download)
            ++_downloadsSent;
        _outgoing.pop_front();
    }
    schedulePump();
}

void VirtualDsp::dropLink()
{
    log("dropping the link");
    // The session is reset first, so _linkDrop already finds the device disconnected.
    linkDown();
    if (_linkDrop)
        _linkDrop();
}

} // namespace korvell
