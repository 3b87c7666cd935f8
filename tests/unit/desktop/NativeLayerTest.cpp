#include "TestFiles.h"

#include "platform/desktop/NativeLayer.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A native view must not outlive the window and engine it floats in: a web view whose QML
// engine is gone crashes on its next navigation report, which at the app's end is a crash
// whenever a page is still loading.
TEST(NativeLayer, AViewGoesWithTheWindowItFloatsIn)
{
    QTemporaryDir folder;
    TestFiles::write(folder.path() + "/Window.qml",
        "import QtQuick\nWindow { Item { objectName: \"webViewContainer\"; anchors.fill: parent } }\n");
    TestFiles::write(folder.path() + "/View.qml", "import QtQuick\nItem { required property QtObject bridge }\n");
    QObject bridge;
    QPointer<QQuickItem> view;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl::fromLocalFile(folder.path() + "/Window.qml"));
        ASSERT_FALSE(engine.rootObjects().isEmpty());
        NativeLayer::setContainer(engine.rootObjects().first()->findChild<QQuickItem*>("webViewContainer"));
        view = NativeLayer::create(QUrl::fromLocalFile(folder.path() + "/View.qml"), &bridge);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->parentItem(), NativeLayer::container());
    }
    EXPECT_TRUE(view.isNull()) << "the view outlived its window and engine";
    NativeLayer::setContainer(nullptr);
}
