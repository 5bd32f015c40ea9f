// main() of the widget tests: windows and dialogs need a QApplication (offscreen under ctest).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Listing the tests at build time happens outside ctest's environment: stay headless there too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
