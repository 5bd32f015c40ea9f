// Entry point of the test binaries: a Qt application object exists for the whole run, as in the
// program, so that code relying on it (event processing, SQL drivers, timers) behaves as it does there.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
