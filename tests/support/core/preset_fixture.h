#pragma once

#include "core/preset/preset_content.h"
#include "core/store/data_center.h"
#include "core/util/bytes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace korvell::preset_test {

// Everything a preset load may touch, to prove that a failed load touched nothing.
struct StoreSnapshot {
    std::array<ModeModel, kModeCount> modes;
    ModeModel activeMode;
    int activeIndex;
    int savedModes;
    int source;
    bool bluetoothSlave;
    std::array<std::string, kOutputCount> inputNames;
    std::array<std::string, kOutputCount> outputNames;
    std::array<int, kOutputCount> eqValidNumbers;

    static StoreSnapshot take();
    bool operator==(const StoreSnapshot&) const = default;
};

// A preset whose every field holds a value different from its default and from
// its neighbours, within what the screens allow (inputs' disabled flags, which
// files do not carry, stay 0).
PresetContent distinctContent(int version = 6);

// Restores the store around each test and gives it a fresh scratch folder.
class PresetTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path file(const std::string& name) const { return _folder / name; }
    static void write(const std::filesystem::path& path, const Bytes& bytes);
    static Bytes read(const std::filesystem::path& path);

    std::filesystem::path _folder;
};

} // namespace korvell::preset_test
