#pragma once

// The codes of the DSP's wire protocol as the device sees them. Per-channel
// families are a base plus the output channel 0..15.
namespace korvell::virtual_dsp::dsp_codes {

inline constexpr int kHostStart = 0xEE;   // version-1 frames from the host
inline constexpr int kDeviceStart = 0xEF; // version-1 frames from the device
inline constexpr int kV2Start = 0xFA;     // version-2 frames, both directions

// Host commands (version 1).
inline constexpr int kEffect = 1;
inline constexpr int kMute = 3;
inline constexpr int kSource = 5;
inline constexpr int kMasterVolume = 7;
inline constexpr int kMix = 13;
inline constexpr int kNoise = 14;
inline constexpr int kReset = 15;
inline constexpr int kVolumeBase = 16;
inline constexpr int kDelayBase = 32;
inline constexpr int kPhaseBase = 48;
inline constexpr int kEqualizerGainBase = 64;
inline constexpr int kCrossOver = 81;
inline constexpr int kEqualizerQValueBase = 112;
inline constexpr int kEqualizerFrequencyBase = 128;
inline constexpr int kGain = 224;
inline constexpr int kQValue = 225;
inline constexpr int kFrequency = 226;
inline constexpr int kAuthenticate = 240;
inline constexpr int kPassword = 241;
inline constexpr int kFrequencyMix = 242;
inline constexpr int kSave = 243;
inline constexpr int kRename = 244;
inline constexpr int kBluetoothSlave = 245;
inline constexpr int kInit = 247;
inline constexpr int kMixMask = 248;
inline constexpr int kReserve1 = 250;
inline constexpr int kReserve3 = 252;
inline constexpr int kAck = 253;

// Device reports (version 1).
inline constexpr int kDeviceIdentity = 9;
inline constexpr int kReply = 246;
inline constexpr int kEqualizerMask = 249;
inline constexpr int kReserveButtons = 254;

// Version-2 codes (the first payload byte).
inline constexpr int kV2Load = 0;
inline constexpr int kV2Ack = 1;
inline constexpr int kV2Import = 2;

// ReplyMessage status.
inline constexpr int kReplyAccepted = 0;
inline constexpr int kReplyPasswordNeeded = 1;
inline constexpr int kReplyPasswordWrong = 2;

} // namespace korvell::virtual_dsp::dsp_codes
