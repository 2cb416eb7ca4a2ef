// The About page's LICENCES: every third-party part the console is built with
// is listed with its licence, its notices read the same as the files the
// installers ship, and the dialog closes by CLOSE or Escape.
#include "core/localization/app_localizations.h"
#include "ui/pages/about/about_page.h"
#include "ui/pages/about/licence_dialog.h"
#include "ui/widgets/click_button.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace korvell {
namespace {

// Drives the About page's licence dialog with real mouse and key events and holds its notices
// against packaging/notices in the source tree, which KORVELL_SOURCE_DIR locates. The fixture
// shows a window with an AboutPage on it; openDialog clicks the licences button and looks for the
// dialog among the window's children, and clickEntry then picks a row. The active language is
// global, so it is put back to English after each test.
QString noticesFolder() { return qEnvironmentVariable("KORVELL_SOURCE_DIR") + QStringLiteral("/packaging/notices"); }

class LicenceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1024, 600);
        page = new AboutPage(window.get());
        page->resize(window->size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window owns the page, so resetting it deletes both; page dangles from here until the
    // next SetUp.
    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        AppLocalizations::setActive(AppLocalizations::Form::English);
    }

    // Skips finished dialogs, because one closed earlier in the test may still be a child of the
    // window. Returns null when none is open, so callers assert before use.
    LicenceDialog* openDialog() const
    {
        QTest::mouseClick(page->licencesButton(), Qt::LeftButton);
        QApplication::processEvents();
        for (LicenceDialog* open : window->findChildren<LicenceDialog*>())
            if (!open->isFinished())
                return open;
        return nullptr;
    }

    void clickEntry(LicenceDialog* dialog, int row) const
    {
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QListWidget* list = dialog->list();
        const QRect entry = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
    }

    std::unique_ptr<QWidget> window;
    AboutPage* page = nullptr;
};

TEST_F(LicenceDialogTest, TheNoticesShownAreTheFilesTheInstallersShip)
{
    int files = 0;
    for (QDirIterator it(noticesFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile shipped(path);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << path.toStdString();
        // Notices are looked up by their path relative to the folder, so one in a subfolder keeps
        // the subfolder in its name.
        const QString name = QDir(noticesFolder()).relativeFilePath(path);
        EXPECT_EQ(LicenceDialog::noticeText(name), QString::fromUtf8(shipped.readAll())) << name.toStdString();
        ++files;
    }
    // With a wrong or unset source folder the loop runs zero times and compares nothing; this
    // count makes that a failure.
    EXPECT_GT(files, 8) << "the notices folder was found";
    // An unknown name gives empty text, which is why the next test can take non-empty text as
    // proof that a notice exists.
    EXPECT_TRUE(LicenceDialog::noticeText(QStringLiteral("no-such-notice.txt")).isEmpty());
}

TEST_F(LicenceDialogTest, EveryThirdPartyPartIsListedWithItsLicenceAndNotices)
{
    const struct {
        const char* name;
        const char* licence;
        const char* noticeSays; // a line the component's notices must hold
    } expected[] = {
        {"Qt", "LGPL-3.0", "GNU LESSER GENERAL PUBLIC LICENSE"},
        {"KissFFT", "BSD-3-Clause", "Mark Borgerding"},
        {"libsndfile", "LGPL-2.1+", "Erik de Castro Lopo"},
        {"Eigen", "MPL-2.0", "Mozilla Public License Version 2.0"},
        {"nlohmann-json", "MIT", "Niels Lohmann"},
        {"Material Icons", "Apache-2.0", "Apache License"},
    };
    LicenceDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const auto components = LicenceDialog::components();
    // Row i of the list stands for components[i]; the lookups below use one index for both.
    ASSERT_EQ(dialog->list()->count(), static_cast<int>(components.size()));
    EXPECT_TRUE(dialog->notice()->toPlainText().contains(QStringLiteral("LGPL"))) << "the overview is shown first";
    for (const auto& part : expected) {
        int row = -1;
        // Names are matched by their beginning, so an entry may carry more text after it; the last
        // match counts.
        for (int i = 0; i < static_cast<int>(components.size()); ++i)
            if (components[static_cast<std::size_t>(i)].name.startsWith(QString::fromUtf8(part.name)))
                row = i;
        ASSERT_GE(row, 0) << part.name;
        EXPECT_EQ(components[static_cast<std::size_t>(row)].licence, QString::fromUtf8(part.licence)) << part.name;
        EXPECT_TRUE(dialog->list()->item(row)->text().contains(QString::fromUtf8(part.licence))) << part.name;
        clickEntry(dialog, row);
        EXPECT_TRUE(dialog->notice()->toPlainText().contains(QString::fromUtf8(part.noticeSays))) << part.name;
        for (const QString& file : components[static_cast<std::size_t>(row)].files)
            EXPECT_FALSE(LicenceDialog::noticeText(file).isEmpty()) << file.toStdString();
    }
}

TEST_F(LicenceDialogTest, CloseAndEscapeCloseTheDialog)
{
    LicenceDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->closeButton()->text(), QStringLiteral("CLOSE"));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isFinished());

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The key goes to the list, so Escape has to work from a child of the dialog too.
    QTest::keyClick(dialog->list(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isFinished());
}

TEST_F(LicenceDialogTest, TextsExistInChinese)
{
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    // The fixture built its page in English. The language is set first and the window built anew,
    // so the page is created with Chinese active.
    window.reset();
    SetUp();
    EXPECT_EQ(page->licencesButton()->text(), QStringLiteral("许可证"));
    LicenceDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->closeButton()->text(), QStringLiteral("关闭"));
    EXPECT_EQ(dialog->list()->item(0)->text(), QStringLiteral("概览"));
}

} // namespace
} // namespace korvell
