#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
// Every test starts as a first start: no language remembered by an earlier one.
class ForgetSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { QSettings().clear(); }
};
} // namespace

// Widget and backend tests need a QApplication; CTest sets the offscreen platform.
// Settings go to Qt's test locations, never to the user's.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVELL tests"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetSettings);
    return RUN_ALL_TESTS();
}
