#pragma once

#include "support/core/host_fixture.h"
#include "ui/home/file_dialogs.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace korvell {

// Answers the file dialogs with the paths a test chose.
class ChosenFiles : public FileDialogs {
public:
    std::optional<QString> savePath;
    std::optional<QString> openPath;

protected:
    std::optional<QString> askSavePath(QWidget*, const QString&, const QString&, const QString&) override
    {
        return savePath;
    }
    std::optional<QString> askOpenPath(QWidget*, const QString&, const QStringList&) override { return openPath; }
};

// A connected host whose measurement library lives in a fresh temporary
// folder, with the file dialogs answered by the test.
class MeasurementFixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes text into the temporary folder (outside the library) and returns its path.
    QString writeFile(const QString& name, const std::string& text) const;
    // A measurement with phase: 40 points from 20 Hz to 20 kHz, level 80 dB + shape(f).
    static std::string measurementText(double (*shape)(double) = nullptr, bool phase = true);
    // Names of the files in the library folder.
    QStringList libraryFiles() const;

    QTemporaryDir files;
    QString libraryFolder;
    ChosenFiles dialogs;
};

} // namespace korvell
