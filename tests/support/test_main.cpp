#include <gtest/gtest.h>

#include "platform/desktop/TarvelApplication.h"

#include <QLocale>

// Every suite runs with a Qt application on the offscreen platform, so network replies,
// queued signals and timers work as in the app.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The expected texts are the English ones, whatever the machine speaks: the apps a suite
    // starts inherit this environment, and this process (whose system locale Qt may have read
    // already) is told its locale.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qputenv("LANGUAGE", "en");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    TarvelApplication app(argc, argv); // the app's own event loop, with its uncaught-error hook
    return RUN_ALL_TESTS();
}
