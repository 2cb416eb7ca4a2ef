/*
 * Takes a fit from a measurement file to the device: a synthetic speaker is written to disk,
 * imported for output 6, turned into bands by the auto EQ panel and applied. The bands must then
 * agree in three places: the panel's proposal, the host's store and the virtual device's working
 * state.
 */
#include "core/history/history.h"
#include "core/measurement/output_response.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "end_to_end_fixture.h"
#include "ui/pages/measurement/auto_eq_panel.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/widgets/click_button.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>

namespace korvell {
namespace {

class AppliedFit : public EndToEndFixture {
protected:
    void SetUp() override
    {
        EndToEndFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        MeasurementLibrary::open(folder.filePath(QStringLiteral("library")));
        makeDevice();
        connect();
        ASSERT_TRUE(DataCenter::downloaded);
    }
    void TearDown() override
    {
        // Switches to a folder without measurements, so the imported speaker does not stay loaded
        // after the test.
        MeasurementLibrary::open(folder.filePath(QStringLiteral("unused")));
        History::reset(History::ResetReason::Download);
        EndToEndFixture::TearDown();
    }

    QTemporaryDir folder;
};

// A measured speaker with a resonance, fitted and applied on the console: the
// virtual DSP ends up running exactly the proposed bands.
TEST_F(AppliedFit, TheDeviceRunsTheProposedBands)
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        const double f = 20.0 * std::pow(1000.0, i / 199.0);
        // An 8 dB peak at 180 Hz and a 3 dB dip at 3000 Hz around 85 dB. At 0.35 octave above the
        // peak, near 229 Hz, 8/e or about 2.9 dB of it is left.
        const double level = 85.0 + 8.0 * std::exp(-std::pow(std::log2(f / 180.0) / 0.35, 2.0)) -
                             3.0 * std::exp(-std::pow(std::log2(f / 3000.0) / 0.5, 2.0));
        char line[64];
        std::snprintf(line, sizeof line, "%.4f %.4f\n", f, level);
        text += line;
    }
    const QString path = folder.filePath(QStringLiteral("woofer.frd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    Selection::selectOutput(6);
    ASSERT_FALSE(MeasurementLibrary::importFile(6, path));

    AutoEqPanel panel;
    panel.maxBoostBox()->setValue(6.0);
    panel.proposeButton()->click();
    ASSERT_TRUE(panel.proposal());
    // Copied before the apply, so the comparison does not depend on what the panel holds after the
    // click.
    const std::vector<BandSetting> proposed = panel.proposal()->bands;
    ASSERT_FALSE(proposed.empty());
    panel.applyButton()->click();
    settle();

    const ChannelBands& held = device().state().working.equalizers[6];
    EXPECT_EQ(held, DataCenter::activeMode.equalizers[6]);
    EXPECT_EQ(OutputResponse::activeBands(held), proposed);
}

} // namespace
} // namespace korvell
