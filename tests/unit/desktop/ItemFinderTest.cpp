/*
 * Loads one QML scene into a Quick window and checks two things about it: whether an item looked
 * up by text or object name could be seen and tapped, and whether a press at its centre really
 * gets to it. The fixture writes the scene to a temporary folder, loads it and grabs a frame
 * before each test, so lookups meet settled geometry. A lookup gives an item with its centre, or a
 * reason for having none. The second test then sends a mouse press to that centre and compares the
 * item that grabbed it with the item found.
 */
#include "TestFiles.h"

#include "platform/desktop/ItemFinder.h"

#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What a scripted tap may reach: only what a person could see and tap.
namespace {

// Later siblings are painted over earlier ones unless z says otherwise, so the order here matters.
// "Covered" (y 200 to 240) lies within the later "shade" (y 190 to 250), while "Above a shade"
// wins over its later rectangle with z 2 against 1. The clipped button starts at x 200 + 20 = 220,
// beyond its parent's right edge at 210.
const char* SCENE = R"(import QtQuick
import QtQuick.Controls
Window {
    width: 300; height: 500; visible: true
    Button { x: 10; y: 10; width: 100; height: 40; text: "Shown" }
    Text { x: 10; y: 60; text: "Invisible"; visible: false }
    Item { visible: false; Text { x: 10; y: 60; text: "In an invisible parent" } }
    Item { opacity: 0; Text { x: 10; y: 80; text: "In a transparent parent" } }
    Button { x: 10; y: 100; width: 0; height: 40; text: "No width" }
    Button { x: 10; y: 150; width: 100; height: 40; text: "Disabled"; enabled: false }
    Button { x: 10; y: 200; width: 100; height: 40; text: "Covered" }
    Rectangle { objectName: "shade"; x: 0; y: 190; width: 300; height: 60; color: "#80000000" }
    Button { x: 10; y: 260; width: 100; height: 40; text: "Under a clear rectangle" }
    Rectangle { x: 0; y: 250; width: 300; height: 60; color: "transparent" }
    Button { x: 400; y: 10; width: 100; height: 40; text: "Outside" }
    Item { x: 200; y: 10; width: 10; height: 10; clip: true
        Button { x: 20; width: 50; height: 30; text: "Clipped away" } }
    Button { x: 10; y: 320; width: 100; height: 40; text: "Above a shade"; z: 2 }
    Rectangle { x: 0; y: 310; width: 300; height: 60; color: "black"; z: 1 }
    Item { anchors.fill: parent // a page
        Item { Button { x: 10; y: 380; width: 100; height: 40; text: "Under a swallowing area" } } }
    Item { anchors.fill: parent // a modal layer over it, drawing nothing
        MouseArea { x: 0; y: 370; width: 300; height: 60 } }
    Item { x: 0; y: 450; width: 300; height: 50
        Row { id: row; Rectangle { objectName: "rowButton"; width: 40; height: 40; color: "gray" } }
        MouseArea { anchors.fill: row } }
    Rectangle { objectName: "card"; x: 150; y: 380; width: 100; height: 60; color: "white"
        Text { anchors.bottom: parent.bottom; text: "Card" }
        MouseArea { anchors.fill: parent } }
}
)";

class ItemFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine loads the scene from a file URL, so the text must be on disk first.
        TestFiles::write(folder.path() + "/Scene.qml", SCENE);
        engine.load(QUrl::fromLocalFile(folder.path() + "/Scene.qml"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use window
        // without checking it.
        ASSERT_FALSE(engine.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        // Layouts settle on the first frame.
        window->grabWindow();
    }
    // Who takes a press at point: the first item the press went to.
    QQuickItem* pressed(QPointF point)
    {
        QMouseEvent press(QEvent::MouseButtonPress, point, point, window->mapToGlobal(point), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        // Read the grabber before the release is sent, because the release ends the grab. The
        // result is null when no item took the press.
        auto* taker = qobject_cast<QQuickItem*>(press.exclusiveGrabber(press.point(0)));
        QMouseEvent release(QEvent::MouseButtonRelease, point, point, window->mapToGlobal(point), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        // Without a release the taker would stay pressed and still hold the mouse at the next
        // press.
        QCoreApplication::sendEvent(window, &release);
        return taker;
    }

    QTemporaryDir folder;
    QQmlApplicationEngine engine;
    // Owned by the engine as its root object; never delete it here.
    QQuickWindow* window = nullptr;
};

}

TEST_F(ItemFinderTest, FindsOnlyWhatAPersonCouldSeeAndTap)
{
    const struct {
        const char* text;
        const char* why; // empty: found; else a piece of the reason
    } cases[] = {
        {"Shown", ""},
        {"Under a clear rectangle", ""},
        {"Above a shade", ""},
        {"Nowhere", "no item with the text \"Nowhere\""},
        {"Invisible", "is not visible"},
        {"In an invisible parent", "is not visible"},
        {"In a transparent parent", "is not visible"},
        {"No width", "has no area"},
        {"Disabled", "is disabled"},
        {"Covered", "is hidden under shade"},
        {"Outside", "lies outside the window"},
        {"Clipped away", "is clipped away"},
    };
    const ItemFinder finder(window);
    for (const auto& c : cases) {
        const ItemFinder::Found found = finder.byText(c.text);
        // An empty why marks a case that must be found; the others must give no item and a reason
        // containing why.
        if (*c.why == 0) {
            ASSERT_TRUE(found.item) << c.text << ": " << found.why.toStdString();
            EXPECT_EQ(found.item->property("text").toString(), c.text);
            EXPECT_TRUE(found.why.isEmpty());
        } else {
            EXPECT_FALSE(found.item) << c.text;
            EXPECT_TRUE(found.why.contains(c.why)) << c.text << " gave: " << found.why.toStdString();
        }
    }
    const ItemFinder::Found shown = finder.byText("Shown");
    // The centre is in window coordinates: 10 + 100 / 2 = 60 and 10 + 40 / 2 = 30. For the card
    // below it is 150 + 50 = 200 and 380 + 30 = 410.
    EXPECT_EQ(shown.centre, QPointF(60, 30));
    EXPECT_EQ(finder.byObjectName("card").centre, QPointF(200, 410));
    EXPECT_TRUE(finder.byObjectName("nothing").why.contains("no item nothing"));
}

TEST_F(ItemFinderTest, APressReachesAnItemOnlyThroughWhatTakesItsTaps)
{
    const ItemFinder finder(window);
    const ItemFinder::Found shown = finder.byText("Shown");
    ASSERT_TRUE(shown.item);
    EXPECT_TRUE(ItemFinder::reaches(pressed(shown.centre), shown.item));

    // Drawn and on top, but an area without a picture above it takes every press.
    const ItemFinder::Found swallowed = finder.byText("Under a swallowing area");
    ASSERT_TRUE(swallowed.item) << swallowed.why.toStdString();
    QQuickItem* taker = pressed(swallowed.centre);
    // A null taker would make the next check pass for the wrong reason: the point is that another
    // item took the press.
    ASSERT_TRUE(taker);
    EXPECT_FALSE(ItemFinder::reaches(taker, swallowed.item));

    // A skin's label is reached through the area beside it that fills the skin.
    const ItemFinder::Found label = finder.byText("Card");
    ASSERT_TRUE(label.item) << label.why.toStdString();
    EXPECT_TRUE(ItemFinder::reaches(pressed(label.centre), label.item));
    // A press that nobody took reaches nothing, even when the item itself was found.
    EXPECT_FALSE(ItemFinder::reaches(nullptr, label.item));

    // A row's area over its buttons takes their taps.
    const ItemFinder::Found inRow = finder.byObjectName("rowButton");
    ASSERT_TRUE(inRow.item) << inRow.why.toStdString();
    // The area is a sibling of the Row, not of the button inside it, so the match has to hold one
    // level further up than for the card's label.
    EXPECT_TRUE(ItemFinder::reaches(pressed(inRow.centre), inRow.item));
}
