#include "TestFiles.h"

#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/QtVideoPlayer.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The player floats in the native layer at a rectangle worked out for the window's size when it
// started; a resized window (a tablet turned, a desktop window dragged) takes it along.
TEST(QtVideoPlayer, KeepsItsPlaceWhenTheWindowIsResized)
{
    QTemporaryDir folder;
    TestFiles::write(folder.path() + "/Window.qml",
        "import QtQuick\nWindow { width: 360; height: 640; visible: true\n"
        "  Item { objectName: \"webViewContainer\"; anchors.fill: parent } }\n");
    TestFiles::write(folder.path() + "/Player.qml", "import QtQuick\nItem { required property QtObject bridge }\n");
    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(folder.path() + "/Window.qml"));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    NativeLayer::setContainer(window->findChild<QQuickItem*>("webViewContainer"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QtVideoPlayer player(QUrl::fromLocalFile(folder.path() + "/Player.qml"));
    player.play("/videos/intro.mp4", QRect(0, 219, 360, 202), false); // 16:9 in the middle
    auto* item = NativeLayer::container()->childItems().value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->boundingRect().size(), QSizeF(360, 202));

    window->resize(720, 1280);
    ASSERT_TRUE(QTest::qWaitFor([] { return NativeLayer::container()->width() == 720; }, 2000));
    EXPECT_EQ(QRectF(item->position(), item->size()), QRectF(0, 438, 720, 404));

    player.stop();
    NativeLayer::setContainer(nullptr);
}
