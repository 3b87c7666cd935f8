/*
 * One dialog is taken from opening to completion, with its settings changed midway, and then a
 * second is opened to show where those changes take effect.
 */
#include "TestPlatform.h"

#include "magazines/ProgressDisplay.h"

#include <gtest/gtest.h>

TEST(ProgressDisplay, ADialogKeepsTheTitleAndStyleItOpenedWith)
{
    TestPlatform p;
    ProgressDisplay& display = ProgressDisplay::instance();
    display.setTitle(ProgressDisplay::DOWNLOAD);
    display.setMessage("Downloading issue");
    display.setTotal(200);
    display.setCurrent(50);
    // The dialog is already open by now, so the new title and style must wait for the next one.
    display.setTitle(ProgressDisplay::EXTRACT);
    display.setType(Dialogs::ProgressStyle::Spinner);
    display.setCurrent(100);

    const auto shown = p.dialogs.ofKind("progress");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Downloading");
    EXPECT_FALSE(shown[0].spinner);
    // The id is the low 32 bits of the scheduler's clock, which this test does not move.
    EXPECT_EQ(shown[0].id, int(quint32(p.scheduler.nowMs())));
    const auto updates = p.dialogs.ofKind("progressUpdate");
    ASSERT_EQ(updates.size(), 2);
    // The second update is 100 of 200, hence 0.5.
    EXPECT_DOUBLE_EQ(updates[1].fraction, 0.5);

    display.complete();
    EXPECT_TRUE(p.dialogs.openProgress().empty());
    display.setCurrent(0); // the next dialog takes the new title and style
    EXPECT_EQ(p.dialogs.ofKind("progress").last().title, "Extracting");
    EXPECT_TRUE(p.dialogs.ofKind("progress").last().spinner);
}
