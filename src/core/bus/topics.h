#pragma once

// Topics of the TopicBus; every payload is one integer.
namespace korvell::topics {

// 0 link down, 1 link up, 2 notifications enabled, 3 download decoded.
inline constexpr char kConnection[] = "kite-topic-connection";
// 1 accepted, 0 password needed, -1 password wrong.
inline constexpr char kAuthenticate[] = "kite-topic-authenticate";
// 0 after a connection, 1 after a factory restore.
inline constexpr char kDownloadStarted[] = "kite-topic-init-started";
// 0 when the download frame is complete.
inline constexpr char kDownloadFinished[] = "kite-topic-init-finished";
// The first payload byte of an import acknowledgement.
inline constexpr char kImport[] = "kite-topic-import";
// The DSP's download could not be used: kDownloadDamaged when its checksum
// failed, kDownloadIncomplete when its body ended early or could not be read.
// The store was not (or only partly) filled and the device is not initialised.
inline constexpr char kDownloadFailed[] = "kite-topic-download-failed";
inline constexpr int kDownloadDamaged = 1;
inline constexpr int kDownloadIncomplete = 2;
// 0 after the store was replaced in bulk (download, preset, mode switch).
inline constexpr char kDataUpdated[] = "kite-topic-data-updated";

} // namespace korvell::topics
