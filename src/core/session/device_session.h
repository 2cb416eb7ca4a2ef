#pragma once

#include "core/link/scan_result.h"
#include "core/session/import_sequence.h"
#include "core/util/listener_handle.h"
#include "core/verify/device_verification.h"

#include <functional>
#include <string>

namespace korvell {

// The screens' one door to the DSP: scanning and connecting, the password,
// the download, WRITE, IMPORT, VERIFY, factory restore, the password change,
// the reserve buttons, renames and slave mode. It sends every message these
// need and translates the topics of the link into typed callbacks; a callback
// is called until its ListenerHandle dies. The topics stay on the bus for the
// rest of the core. Commands a screen refuses while no DSP is linked return
// false and send nothing in that case. One process-wide instance; UI thread only.
class DeviceSession {
public:
    enum class Authentication { Accepted, PasswordNeeded, PasswordWrong };
    // Why a download of the DSP's parameters starts: after a connection the
    // user has to wait for it; after a factory restore it may be dismissed.
    enum class DownloadCause { Connection, FactoryRestore };
    enum class DownloadFailure { Damaged, Incomplete };

    // Made on first use.
    static DeviceSession& instance();

    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Makes the transport (and through it the BLE facade) now, so no platform
    // event is missed; until then the link's commands make it on first use.
    void prepareLink();
    // Starts a scan; onResult hears every advertisement until endScan().
    void startScan(std::function<void(const ScanResult&)> onResult);
    // Stops the platform's scan; results already under way are still delivered.
    void stopScan();
    // Stops the scan and the delivery of its results.
    void endScan();
    void connect(const std::string& deviceId);
    // Takes the link down (or whatever a connection attempt left behind).
    void disconnect();
    // Answers the DSP's request for the password; the password is kept in memory
    // for this link, so the DSP can be greeted again (VERIFY).
    void enterPassword(int password);

    // Announces that the DSP's download follows now.
    void announceDownload(DownloadCause cause);
    // The console holds changes the DSP has not seen: edits made while no
    // link was in step with the DSP (offline, or after an import that broke
    // off) that were not undone. A connection then must not download into the store.
    bool consoleHoldsUnseenChanges() const;
    // Instead of the download into the store after a connection: the DSP's
    // download goes into a separate set and done hears how it differs from the
    // console's values (VERIFY's result); false when no such check can start.
    // The shown progress starts from 0.
    bool checkAtConnection(DeviceVerification::Done done);
    // Ends a connection that was checked instead of downloaded: the link counts
    // as initialised with the store as it is now (the history stays).
    void finishConnection();
    // The shown download progress starts from 0 (nobody is told).
    void resetDownloadProgress();

    // WRITE: the DSP stores its working parameters in mode memory index.
    bool writeMode(int index);
    // The working set goes into its mode slot, so an import carries it.
    void keepWorkingMode();
    // Every screen reads the store again: it was replaced in bulk.
    void announceStoreReplaced();
    // IMPORT: sends slice 0 now and each further slice on the DSP's
    // acknowledgement; onAcknowledged hears the count, and
    // ImportSequence::kAcknowledgements when it is complete. The handle's end
    // stops it.
    ListenerHandle import(ImportSequence::Progress onAcknowledged);
    // Makes the DSP run the console's active mode.
    void sendActiveMode();
    // VERIFY: reads the DSP's parameters into a separate set; false when it
    // could not start (no link). The shown progress starts from 0.
    bool verify(DeviceVerification::Done done);

    // Erases the DSP's modes, names and password and puts the store to the
    // factory configuration; a new history starts. The download that follows is
    // announced with announceDownload(DownloadCause::FactoryRestore).
    void restoreFactorySettings();
    bool changePassword(int password);
    bool setReserveButton(int i, bool checked);
    void renameInput(int i, const std::string& text);
    void renameOutput(int i, const std::string& text);
    void setBluetoothSlave(bool on);

    ListenerHandle onAuthentication(std::function<void(Authentication)> listener);
    ListenerHandle onLinkDown(std::function<void()> listener);
    ListenerHandle onDownloadStarted(std::function<void(DownloadCause)> listener);
    ListenerHandle onDownloadFinished(std::function<void()> listener);
    ListenerHandle onDownloadFailed(std::function<void(DownloadFailure)> listener);
    ListenerHandle onStoreReplaced(std::function<void()> listener);

private:
    DeviceSession() = default;
    static ListenerHandle _listen(const char* topic, std::function<void(int)> handler);
    static bool _linked();

    static inline DeviceSession* _instance = nullptr;
};

} // namespace korvell
