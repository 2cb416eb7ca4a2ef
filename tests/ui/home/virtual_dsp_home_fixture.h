#pragma once

#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/link/bluetooth_le.h"
#include "core/util/manual_clock.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/header_bar.h"
#include "ui/widgets/click_button.h"

#include "home_screen_fixture.h"

#include <QListWidget>

#include <algorithm>

namespace korvell::testing {

// The home screen against the virtual DSP on the manual clock, driven as the
// installer drives it: clicks on CONNECT, a tap on the DSP in the list, keys in
// the password field.
class VirtualDspHomeFixture : public HomeScreenFixture {
protected:
    void SetUp() override
    {
        Scheduler::setCurrent(&clock);
        openHome();
    }

    void TearDown() override
    {
        closeHome();
        clock.runUntilIdle();
        forgetHome();
        BluetoothLE::setPlatformChannel(nullptr);
        dsp.reset();
        Scheduler::setCurrent(nullptr);
    }

    VirtualDsp& makeDevice(VirtualDspSettings settings = {}, VirtualDspState state = {})
    {
        dsp = std::make_unique<VirtualDspChannel>(std::move(settings), std::move(state));
        BluetoothLE::setPlatformChannel(dsp.get());
        return dsp->device();
    }
    VirtualDsp& device() { return dsp->device(); }

    // Every timer and every posted event, until nothing moves.
    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            clock.runUntilIdle();
            QApplication::processEvents();
        }
    }

    // CONNECT, then a tap on the virtual DSP once the scan has listed it.
    DeviceDialog* connectByHand()
    {
        click(home->headerBar()->connectionArea()->button());
        DeviceDialog* dialog = openOverlay<DeviceDialog>();
        if (!dialog)
            return nullptr;
        clock.advance(std::chrono::milliseconds(50));
        tapDevice(dialog);
        return dialog;
    }

    void tapDevice(DeviceDialog* dialog)
    {
        QListWidget* list = dialog->list();
        const auto& found = dialog->scanResults();
        const auto at = std::find_if(found.begin(), found.end(), [&](const ScanResult& result) {
            return result.deviceId == device().settings().deviceId;
        });
        ASSERT_NE(at, found.end()) << "the scan did not list the virtual DSP";
        const QRect area = list->visualItemRect(list->item(int(at - found.begin())));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    }

    // How often the device heard the version-1 command code.
    int commandsSeen(int code) const
    {
        const std::vector<int>& seen = dsp->device().commandsSeen();
        return static_cast<int>(std::count(seen.begin(), seen.end(), code));
    }

    ManualClock clock;
    std::unique_ptr<VirtualDspChannel> dsp;
};

} // namespace korvell::testing
