/*
 * Drives the dialog state directly, without drawing anything: tests show alerts, sheets, banners,
 * progress dialogs and toasts, then answer them as a user would and read back what is current. The
 * fixture records the close signals, so a test can tell a dialog the user answered from one that
 * was dismissed in code. Alerts and sheets wait in one queue, while banners have their own. Toast
 * timing runs on the test platform's scheduler, so time passes only when a test advances it.
 */
#include "TestPlatform.h"

#include "platform/desktop/QmlDialogs.h"

#include <gtest/gtest.h>

#include <QList>
#include <utility>

namespace {

struct QmlDialogsTest : ::testing::Test {
    QmlDialogsTest()
    {
        QObject::connect(&dialogs, &Dialogs::alertClosed, [this](int id, int b) { alerts.append({id, b}); });
        QObject::connect(&dialogs, &Dialogs::sheetClosed, [this](int b) { sheets.append(b); });
    }
    // Declared before dialogs, so it is built first and destroyed last.
    TestPlatform platform;
    QmlDialogs dialogs;
    QList<std::pair<int, int>> alerts; // (id, button)
    QList<int> sheets;
};

}

TEST_F(QmlDialogsTest, AlertsQueueAndReportTheChosenButtonById)
{
    // The values are id, title, message, buttons, whether its close can be cancelled, and (left
    // out here) whether it is a banner.
    dialogs.showAlert({2200, "Disk full", "Free some space", {}, false});
    dialogs.showAlert({17, "Delete?", "", {"no", "yes"}, false});

    EXPECT_EQ(dialogs.current().value("id").toInt(), 2200);
    // An alert without buttons gets a single OK, so there is always something to choose.
    EXPECT_EQ(dialogs.current().value("buttons").toStringList(), QStringList{"OK"});
    // An index outside the button list is ignored: nothing is reported and the alert stays.
    dialogs.choose(3); // not one of its buttons
    EXPECT_TRUE(alerts.isEmpty());

    dialogs.choose(0);
    EXPECT_EQ(dialogs.current().value("id").toInt(), 17);
    dialogs.choose(1);
    EXPECT_TRUE(dialogs.current().isEmpty());
    EXPECT_EQ(alerts, (QList<std::pair<int, int>>{{2200, 0}, {17, 1}}));
}

TEST_F(QmlDialogsTest, AnOwnerThatReshowsACancellableAlertOnCloseGetsItBackOnTop)
{
    // This runs inside choose(), while the close is still being reported, so showAlert() is called
    // again before choose() has returned.
    QObject::connect(&dialogs, &Dialogs::alertClosed, &dialogs, [this](int id, int) {
        dialogs.showAlert({id, "Again", "", {"Retry"}, true});
    });
    dialogs.showAlert({5, "First", "", {"Retry"}, true});
    dialogs.choose(0);
    EXPECT_EQ(dialogs.current().value("title").toString(), "Again");
    EXPECT_TRUE(dialogs.current().value("cancellableClose").toBool());
}

TEST_F(QmlDialogsTest, SheetsReportTheirIndexAndAlertsCanBeDismissedById)
{
    dialogs.showAlert({909, "No Internet Connection", "", {}, false});
    dialogs.showSheet("Allow notifications?", {"Visit now", "Visit later"});
    // The sheet was waiting behind the alert and becomes current now. Dismissing by id reports no
    // choice, so alerts is still empty at the end.
    dialogs.dismiss(909);
    EXPECT_EQ(dialogs.current().value("kind").toString(), "sheet");
    dialogs.choose(1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(sheets, QList<int>{1});
}

TEST_F(QmlDialogsTest, ProgressDialogsAreKeptById)
{
    dialogs.showProgress(123, "", "Please wait", Dialogs::ProgressStyle::Spinner);
    dialogs.showProgress(77, "Issue 4", "Downloading", Dialogs::ProgressStyle::Determinate);
    dialogs.updateProgress(77, 0.25);
    // An update for an unknown id must not create a dialog; the size check below would count it.
    dialogs.updateProgress(5, 0.5); // never shown
    dialogs.showProgress(123, "", "Please wait", Dialogs::ProgressStyle::Spinner); // shown again: still one

    ASSERT_EQ(dialogs.progress().size(), 2);
    // Dialogs keep the order in which they were first shown. Showing 123 again doesn't move it, so
    // 77 is still at index 1.
    const QVariantMap download = dialogs.progress()[1].toMap();
    EXPECT_TRUE(download.value("determinate").toBool());
    EXPECT_DOUBLE_EQ(download.value("fraction").toDouble(), 0.25);

    dialogs.dismiss(123);
    ASSERT_EQ(dialogs.progress().size(), 1);
    EXPECT_EQ(dialogs.progress()[0].toMap().value("id").toInt(), 77);
    dialogs.showAlert({1, "", "", {}, false});
    dialogs.dismissAll();
    EXPECT_TRUE(dialogs.progress().isEmpty());
    EXPECT_TRUE(dialogs.current().isEmpty());
}

TEST_F(QmlDialogsTest, ToastsFollowOneAnotherEachForItsDuration)
{
    dialogs.toast("Download complete");
    dialogs.toast("Tap to enlarge image", true);
    EXPECT_EQ(dialogs.toastText(), "Download complete");
    // Stops one millisecond short of the end; the next single step reaches it and brings up the
    // second toast.
    platform.scheduler.advance(QmlDialogs::SHORT_TOAST_MS - 1);
    EXPECT_EQ(dialogs.toastText(), "Download complete");
    platform.scheduler.advance(1);
    EXPECT_EQ(dialogs.toastText(), "Tap to enlarge image");
    // The second toast is a long one and its time starts when it appears, not when it was queued.
    // A short duration therefore leaves it up, and the difference between the two ends it.
    platform.scheduler.advance(QmlDialogs::SHORT_TOAST_MS);
    EXPECT_EQ(dialogs.toastText(), "Tap to enlarge image");
    platform.scheduler.advance(QmlDialogs::LONG_TOAST_MS - QmlDialogs::SHORT_TOAST_MS);
    EXPECT_TRUE(dialogs.toastText().isEmpty());
}

TEST_F(QmlDialogsTest, ACancelledCloseKeepsTheAlertUpAndItsOwnerShowingItAgainDoesNotStackIt)
{
    dialogs.showAlert({2300, "Update", "Install the new version", {"OK"}, true});
    dialogs.showAlert({17, "Later", "", {}, false});
    for (int tap = 1; tap <= 3; ++tap) {
        // Each tap is reported, yet the alert stays current because its close is cancellable.
        dialogs.choose(0);
        EXPECT_EQ(alerts.size(), tap);
        EXPECT_EQ(dialogs.current().value("id").toInt(), 2300) << "the alert closed although its close is cancelled";
        dialogs.showAlert({2300, "Update", "Install the new version", {"OK"}, true}); // its owner, 2 s later
    }
    // Dismissing does take down an alert whose close is cancelled. Alert 17 comes next only if the
    // three repeated calls replaced the alert and queued no copies.
    dialogs.dismiss(2300);
    EXPECT_EQ(dialogs.current().value("id").toInt(), 17) << "a second copy of the alert was queued";
}

TEST_F(QmlDialogsTest, BannersQueueBesideAlertsAndOnlyTheUserClosesThem)
{
    dialogs.showAlert({7001, "Notification", "First", {"Close", "Open"}, false, true});
    // The same id as the first banner, yet it is queued as a second one and not merged with it.
    dialogs.showAlert({7001, "Notification", "Second", {"Close", "Open"}, false, true});
    dialogs.showAlert({909, "No Internet Connection", "", {}, false});
    EXPECT_EQ(dialogs.banner().value("message").toString(), "First");
    EXPECT_EQ(dialogs.banner().value("kind").toString(), "banner");
    EXPECT_EQ(dialogs.current().value("id").toInt(), 909) << "a banner held back an alert";

    dialogs.dismissAll(); // a banner's owner pairs every close with a banner it showed
    // There are two buttons, so 2 is out of range and the first banner stays.
    dialogs.chooseBanner(2);
    EXPECT_TRUE(alerts.isEmpty());
    dialogs.chooseBanner(1);
    EXPECT_EQ(dialogs.banner().value("message").toString(), "Second");
    dialogs.chooseBanner(0);
    EXPECT_TRUE(dialogs.banner().isEmpty());
    EXPECT_EQ(alerts, (QList<std::pair<int, int>>{{7001, 1}, {7001, 0}}));
}

// A sheet lists its positive choice first and its cancel choice last; an alert the other way round.
TEST_F(QmlDialogsTest, EachButtonIsStyledByItsPlace)
{
    struct Case {
        bool sheet;
        QStringList buttons, styles;
    };
    // A lone button is positive in both kinds, although it is first and last at once. The empty
    // list gives one style, for the OK that is filled in.
    const QList<Case> cases = {
        {true, {"Visit now", "Visit later"}, {"positive", "cancel"}},
        {true, {"Mail", "Copy", "Cancel"}, {"positive", "default", "cancel"}},
        {true, {"OK"}, {"positive"}},
        {false, {"Cancel", "Delete"}, {"cancel", "positive"}},
        {false, {"No", "Later", "Yes"}, {"cancel", "default", "positive"}},
        {false, {}, {"positive"}},
    };
    for (const Case& c : cases) {
        if (c.sheet)
            dialogs.showSheet("", c.buttons);
        else
            dialogs.showAlert({1, "", "", c.buttons, false});
        EXPECT_EQ(dialogs.current().value("styles").toStringList(), c.styles) << c.buttons.join(", ").toStdString();
        // Closes this dialog so that the next case becomes the current one.
        dialogs.choose(0);
    }
}
