#include <gtest/gtest.h>

#include <QGuiApplication>

// Every suite runs with a Qt application on the offscreen platform, so network replies,
// queued signals and timers work as in the app.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
