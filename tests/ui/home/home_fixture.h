#pragma once

#include "core/bus/topic_bus.h"
#include "core/util/console_capture.h"
#include "support/core/host_fixture.h"
#include "ui/home/file_dialogs.h"
#include "ui/home/modal_overlay.h"
#include "ui/home/my_home_page.h"
#include "ui/shell/toast.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace korvell::testing {

// Answers the preset file dialogs as a test says, remembering what was asked.
class ScriptedFileDialogs : public FileDialogs {
public:
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    std::vector<QString> saveTitles;
    std::vector<QString> extensions;
    // Where each dialog opened: the folder, with the suggested name for a save.
    std::vector<QString> startPaths;

protected:
    std::optional<QString> askSavePath(QWidget*, const QString& title, const QString& startPath,
                                       const QString& extension) override
    {
        saveTitles.push_back(title);
        extensions.push_back(extension);
        startPaths.push_back(startPath);
        return savePath;
    }
    std::optional<QString> askOpenPath(QWidget*, const QString& startFolder, const QStringList& offered) override
    {
        extensions.push_back(offered.value(0));
        startPaths.push_back(startFolder);
        return openPath;
    }
};

// A host with the fake DSP link and a shown window to put the home screen or a
// dialog in.
class UiHostFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        FileDialogs::setCurrent(&files);
        MyHomePage::forgetRememberedPage();
        Toast::clearLastText();
        window = std::make_unique<QWidget>();
        window->resize(1280, 600);
    }

    void TearDown() override
    {
        window.reset();
        QApplication::processEvents(); // deferred deletes of closed dialogs
        FileDialogs::setCurrent(nullptr);
        MyHomePage::forgetRememberedPage();
        HostFixture::TearDown();
    }

    void showWindow()
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T>
    T* openOverlay() const
    {
        for (ModalOverlay* overlay : ModalOverlay::openOverlays(window.get()))
            if (auto* typed = qobject_cast<T*>(overlay))
                return typed;
        return nullptr;
    }

    // The frames of the given version-1 code written to the DSP so far.
    std::vector<Bytes> framesWithCode(std::uint8_t code) const
    {
        std::vector<Bytes> result;
        for (const Bytes& frame : writtenFrames())
            if (frame.size() > 2 && frame[0] == 0xEE && frame[1] == code)
                result.push_back(frame);
        return result;
    }

    static void publish(const char* topic, int payload) { TopicBus::instance().publish(topic, payload); }

    ScriptedFileDialogs files;
    std::unique_ptr<QWidget> window;
    QTemporaryDir folder;
};

} // namespace korvell::testing
