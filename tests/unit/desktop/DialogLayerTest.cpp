/*
 * Drives the QML dialog layer through the QmlDialogs model and checks what a user would see and
 * touch. A test asks the model for a dialog, lets the window draw, finds the items by name, then
 * sends taps or keys to the window. Answers come back as the alertClosed and sheetClosed signals,
 * caught by spies. Items placed beneath the layer count the input that gets past it. The drawing
 * step has to come between a change to the model and the search for its items.
 */
#include "TestPlatform.h"

#include "QmlWindow.h"

#include "platform/desktop/QmlDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>

#include <functional>

namespace {

// The window's dialog layer drawn over an item that stands for the screen beneath.
struct DialogLayerTest : ::testing::Test {
    void SetUp() override
    {
        // Created before the layer is loaded: among siblings of equal z, Qt Quick draws later ones
        // on top and offers them the pointer first.
        below = new QQuickItem(ui.window.contentItem());
        below->setSize(ui.window.size());
        QString error;
        ASSERT_TRUE(ui.load("DialogLayer.qml", {}, error)) << error.toStdString();
        // The model the layer draws: the one the engine made, as in a headless run.
        dialogs = ui.engine.singletonInstance<QmlDialogs*>(qmlTypeId("Tarvel.Core", 1, 0, "Dialogs"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // dialogs without checking it for null.
        ASSERT_TRUE(dialogs);
    }

    QQuickItem* shown(const QString& name) const { return ui.shown(name); }
    QRectF onScreen(QQuickItem* item) const { return QmlWindow::onScreen(item); }
    void tap(QQuickItem* item) { ui.tap(item); }
    void tapAt(QPoint point) { ui.tapAt(point); }
    void settle() { ui.draw(); }
    // The window as drawn, kept beside the test binary for a person to look at.
    void keepPicture(const QString& name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/dialog-layer/";
        QDir().mkpath(folder);
        ui.window.grabWindow().save(folder + name + ".png");
    }

    // Members are built in this order and destroyed in reverse, so the platform is there before
    // the QML engine starts and until it is gone.
    TestPlatform platform;
    QmlWindow ui;
    QQuickItem* below = nullptr; // the screen beneath the dialogs
    QmlDialogs* dialogs = nullptr;
};

// One dialog and its expected outcome. kind is the end of the item name "dialog:<kind>" and also
// decides which signal must fire; texts are the button labels in index order, and tapped is the
// index to press and to get back.
struct Answered {
    QString kind;
    std::function<void(QmlDialogs&)> show;
    QStringList texts;
    int tapped;
};

}

TEST_F(DialogLayerTest, EveryButtonIsDrawnInsideTheWindowAndATapReportsIt)
{
    // The "Disk full" alert passes no buttons and must still get an "OK", or nobody could close
    // it. The last case sets one more flag to true, which turns the alert into a banner; it still
    // answers through alertClosed.
    const QList<Answered> cases = {
        {"alert", [](QmlDialogs& d) { d.showAlert({31, "Login", "Wrong password", {"Cancel", "Retry"}, false}); },
            {"Cancel", "Retry"}, 1},
        {"alert", [](QmlDialogs& d) { d.showAlert({32, "Disk full", "Free some space", {}, false}); }, {"OK"}, 0},
        {"sheet", [](QmlDialogs& d) { d.showSheet("Allow notifications?", {"Visit now", "Visit later"}); },
            {"Visit now", "Visit later"}, 1},
        {"sheet", [](QmlDialogs& d) { d.showSheet("Share", {"Mail", "Message", "Copy", "Cancel"}); },
            {"Mail", "Message", "Copy", "Cancel"}, 2},
        {"banner", [](QmlDialogs& d) { d.showAlert({7001, "Notification", "Issue 4 is out", {"Close", "Open"}, false, true}); },
            {"Close", "Open"}, 1},
    };
    for (const Answered& c : cases) {
        SCOPED_TRACE(c.texts.join(", ").toStdString());
        // New spies for each case, so a size of 1 means this dialog answered exactly once.
        QSignalSpy alerts(dialogs, &Dialogs::alertClosed), sheets(dialogs, &Dialogs::sheetClosed);
        c.show(*dialogs);
        settle();
        QQuickItem* root = shown("dialog:" + c.kind);
        ASSERT_TRUE(root);
        keepPicture(c.kind + "-" + QString::number(c.texts.size()));
        const QRectF screen(0, 0, ui.window.width(), ui.window.height());
        for (int i = 0; i < c.texts.size(); ++i) {
            QQuickItem* button = shown("dialogButton:" + QString::number(i));
            ASSERT_TRUE(button) << "button " << i << " is not drawn";
            EXPECT_EQ(button->property("text").toString(), c.texts[i]);
            EXPECT_TRUE(screen.contains(onScreen(button))) << "button " << i << " leaves the window";
            EXPECT_TRUE(button->isEnabled());
        }
        // The index just past the last label must find nothing: with two labels, buttons 0 and 1
        // exist and "dialogButton:2" does not.
        EXPECT_FALSE(shown("dialogButton:" + QString::number(c.texts.size())));
        tap(shown("dialogButton:" + QString::number(c.tapped)));
        // The signals carry the button in different places: sheetClosed has it as its first
        // argument, alertClosed as its second, after the alert's id.
        if (c.kind == "sheet") {
            ASSERT_EQ(sheets.size(), 1);
            EXPECT_EQ(sheets[0][0].toInt(), c.tapped);
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0][1].toInt(), c.tapped);
        }
        EXPECT_FALSE(shown("dialog:" + c.kind)) << "the dialog stayed after its button was tapped";
    }
}

TEST_F(DialogLayerTest, AModalDialogTakesEveryTapAndABannerLeavesTheScreenUsable)
{
    int taps = 0;
    // Counts the presses that get through the layer. A plain QQuickItem accepts no mouse buttons,
    // so without the call in the constructor the count would stay 0 and the modal checks would
    // pass for nothing.
    struct Counter : QQuickItem {
        int* count;
        explicit Counter(QQuickItem* parent, int* c) : QQuickItem(parent), count(c) { setAcceptedMouseButtons(Qt::LeftButton); }
        void mousePressEvent(QMouseEvent* e) override { ++*count; e->accept(); }
    };
    auto* counter = new Counter(below, &taps);
    counter->setSize(ui.window.size());
    const QPoint outside(20, 300); // beside a centred alert, below a banner at the top

    dialogs->showAlert({33, "Update", "A new version is ready", {"OK"}, false});
    settle();
    tapAt(outside);
    EXPECT_EQ(taps, 0) << "a tap beside an alert reached the screen beneath";
    // Closes the alert first, so that the next tap tests the wait dialog alone.
    tap(shown("dialogButton:0"));

    dialogs->showProgress(123, "", "Please wait", Dialogs::ProgressStyle::Spinner);
    settle();
    ASSERT_TRUE(shown("dialog:progress"));
    tapAt(outside);
    EXPECT_EQ(taps, 0) << "a tap reached the screen beneath the wait dialog";
    dialogs->dismiss(123);
    settle();

    dialogs->showAlert({7001, "Notification", "Hello", {"Close", "Open"}, false, true});
    settle();
    ASSERT_TRUE(shown("dialog:banner"));
    tapAt(outside);
    // The count is exactly 1 because both earlier taps were swallowed and only this one arrived.
    EXPECT_EQ(taps, 1) << "a banner blocked the screen beneath";
}

TEST_F(DialogLayerTest, AnAlertWhoseCloseIsCancelledStaysOnScreenAndReportsEveryTap)
{
    QSignalSpy alerts(dialogs, &Dialogs::alertClosed);
    // The owner shows it again after every close, as the forced update does.
    QObject::connect(dialogs, &Dialogs::alertClosed, dialogs, [this](int id, int) {
        dialogs->showAlert({id, "Update required", "Install the new version", {"OK"}, true});
    });
    dialogs->showAlert({2300, "Update required", "Install the new version", {"OK"}, true});
    settle();
    // The handler shows the alert again while alertClosed is still being delivered, so after each
    // tap the same id must be on screen, and the spy grows by one: 1, 2, 3.
    for (int i = 1; i <= 3; ++i) {
        QQuickItem* ok = shown("dialogButton:0");
        ASSERT_TRUE(ok);
        tap(ok);
        EXPECT_EQ(alerts.size(), i);
        EXPECT_TRUE(shown("dialog:alert"));
    }
    keepPicture("forced-update");
    // One dismiss must be enough after three closes. If each showing had added a copy, others
    // would still be waiting behind the first. The dismissal must not count as a close either,
    // since the handler would bring the alert back.
    dialogs->dismiss(2300);
    settle();
    EXPECT_FALSE(shown("dialog:alert")) << "the alert was queued again behind itself";
}

TEST_F(DialogLayerTest, ProgressDialogsShowTheirStyleAndFraction)
{
    dialogs->showProgress(123, "", "Please wait", Dialogs::ProgressStyle::Spinner);
    dialogs->showProgress(4200, "Issue 4", "Downloading", Dialogs::ProgressStyle::Determinate);
    // The fraction goes to the dialog with this id, not to the spinner shown before it. 0.25 is
    // exact in binary, so the bar must hold the same value.
    dialogs->updateProgress(4200, 0.25);
    dialogs->toast("Download complete");
    settle();
    keepPicture("progress");
    QQuickItem* bar = shown("progressBar");
    ASSERT_TRUE(bar) << "the determinate dialog has no progress bar";
    EXPECT_DOUBLE_EQ(bar->property("value").toDouble(), 0.25);
    EXPECT_TRUE(shown("dialog:toast"));
}

TEST_F(DialogLayerTest, WhileADialogIsUpTheKeysAreItsOwnAndEscapeOrBackIsItsCancel)
{
    // Stands for a focused web view beneath.
    struct Page : QQuickItem {
        int keys = 0;
        using QQuickItem::QQuickItem;
        // Accepting the event keeps it from travelling on to a parent item, so each key that
        // arrives is counted once.
        void keyPressEvent(QKeyEvent* e) override { ++keys, e->accept(); }
    };
    auto* page = new Page(below);
    page->setSize(ui.window.size());
    // Qt Quick gives active focus only inside an active window; without this wait the page would
    // get no keys, dialog or not.
    ui.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window));
    const auto question = [](QmlDialogs& d) { d.showAlert({300, "Wrong password", "Recover it?", {"No", "Yes"}}); };
    const struct {
        const char* name;
        std::function<void(QmlDialogs&)> show;
        Qt::Key key;
        const char* closed; // "alert", "sheet" or "" (still up)
        // The button that the key stands for, or -1 when the dialog must stay. Escape means the
        // first button of the question ("No", 0) but the last of the sheet ("Visit later", 1).
        int button;
    } cases[] = {
        {"a question, Escape", question, Qt::Key_Escape, "alert", 0},
        {"a question, Back", question, Qt::Key_Back, "alert", 0},
        {"a question, a letter", question, Qt::Key_A, "", -1},
        {"a sheet, Escape", [](QmlDialogs& d) { d.showSheet("Notifications?", {"Visit now", "Visit later"}); },
            Qt::Key_Escape, "sheet", 1},
        {"a notice, Escape", [](QmlDialogs& d) { d.showAlert({5, "Sorry", "No connection", {"OK"}}); },
            Qt::Key_Escape, "alert", 0},
        {"an alert that must stay, Escape",
            [](QmlDialogs& d) { d.showAlert({2300, "Update required", "Install it", {"OK"}, true}); }, Qt::Key_Escape,
            "", -1},
        {"the wait dialog, Escape",
            [](QmlDialogs& d) { d.showProgress(123, "", "Please wait", Dialogs::ProgressStyle::Spinner); },
            Qt::Key_Escape, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->forceActiveFocus();
        page->keys = 0;
        QSignalSpy alerts(dialogs, &Dialogs::alertClosed), sheets(dialogs, &Dialogs::sheetClosed);
        c.show(*dialogs);
        settle();
        QTest::keyClick(&ui.window, Qt::Key_Tab); // no way round the dialog
        page->forceActiveFocus(); // nor for a page that focuses itself
        QTest::keyClick(&ui.window, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->keys, 0) << "a key reached the page beneath the dialog";
        const std::string closed = c.closed;
        EXPECT_EQ(alerts.size(), closed == "alert" ? 1 : 0);
        EXPECT_EQ(sheets.size(), closed == "sheet" ? 1 : 0);
        QSignalSpy& spy = closed == "sheet" ? sheets : alerts;
        // Both signals have the button as their last argument, so one check serves both. For a
        // dialog that stays up the spy is empty and there is nothing to compare.
        if (!spy.isEmpty())
            EXPECT_EQ(spy.first().last().toInt(), c.button);
        // Removes the dialogs that no key may close, so the next case starts with none. The letter
        // after it must reach the page without another focus request, which makes the count
        // exactly 1.
        dialogs->dismissAll();
        settle();
        QTest::keyClick(&ui.window, Qt::Key_A);
        EXPECT_EQ(page->keys, 1) << "the page did not get its keys back";
    }
}
