/*
 * Downloads single items from the demo server through ItemDownloadManager and checks the stored
 * file, the copy in the shared documents and the dialogs the user would see. A download runs on
 * after downloadItem() returns, and its closing alert marks the end, whether it worked or not. The
 * tests therefore wait for that alert before they look at files, and clear the recorded events
 * before they start another download they want to wait for.
 */
#include "MagazineFixture.h"

#include "core/DialogCodes.h"
#include "magazines/ItemDownloadManager.h"

namespace {

class ItemDownload : public MagazineFixture {
protected:
    QString item(const QString& name) const { return server.origin() + "/data/items/" + name; }
    QString downloads() const { return platform.folders.storage() + "/downloads"; }
    QString documents() const { return platform.folders.sharedDocuments(); }
    const RecordingDialogs::Event* closingAlert() const { return platform.dialogs.lastAlert(DialogCodes::DOWNLOAD_COMPLETE); }
    // An alert left from an earlier download would satisfy this at once, so the events must be
    // cleared between two downloads.
    bool alerted() const
    {
        return spinUntil([this] { return closingAlert() != nullptr; });
    }
};

TEST_F(ItemDownload, StoresTheItemAndPutsMusicAndRingtonesWhereTheDeviceFindsThem)
{
    struct Case {
        const char* name;
        const char* copiedTo; // "" for none
        const char* message;
    };
    // Music and ringtones get a copy and a text of their own, while pictures get only the text.
    // The upper-case name matches no type, so it is stored and announced with an empty message but
    // not copied.
    const Case cases[] = {
        {"tarvel-theme.mp3", "Music", "music text"},
        {"tarvel-bell.ogg", "Ringtones", "ringtone text"},
        {"wallpaper-north.png", "", "image text"},
        {"wallpaper-guild.jpg", "", "image text"},
        {"TARVEL-FANFARE.MP3", "", ""}, // the extension is compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.dialogs.events.clear();
        ItemDownloadManager::instance().downloadItem(item(c.name));
        ASSERT_TRUE(alerted());
        EXPECT_EQ(closingAlert()->title, "Download complete");
        EXPECT_EQ(closingAlert()->message, c.message);
        EXPECT_TRUE(closingAlert()->buttons.isEmpty());
        const QByteArray bytes = served(QString("items/") + c.name);
        EXPECT_EQ(TestFiles::read(downloads() + '/' + c.name), bytes);
        // Both folders are checked for every item, so a copy in the wrong place fails too: the
        // .ogg must be in Ringtones and must not be in Music.
        for (const char* shared : {"Music", "Ringtones"}) {
            const bool expected = QString(c.copiedTo) == shared;
            EXPECT_EQ(TestFiles::exists(documents() + '/' + shared + '/' + c.name), expected) << shared;
        }
        if (*c.copiedTo)
            EXPECT_EQ(TestFiles::read(documents() + '/' + c.copiedTo + '/' + c.name), bytes);
        // One progress dialog was shown during the download, and none is still open after it.
        const auto progress = platform.dialogs.ofKind("progress");
        ASSERT_EQ(progress.size(), 1);
        EXPECT_EQ(progress[0].id, DialogCodes::DOWNLOAD);
        EXPECT_EQ(progress[0].message, "Downloading");
        EXPECT_FALSE(progress[0].spinner);
        EXPECT_TRUE(platform.dialogs.openProgress().empty());
    }
}

TEST_F(ItemDownload, ASecondDownloadOfTheSameTrackSendsNoRequestButCopiesAndTellsAgain)
{
    ItemDownloadManager::instance().downloadItem(item("tarvel-theme.mp3"));
    ASSERT_TRUE(alerted());
    // With the shared copy gone, its return below shows that the second call copies the stored
    // file again and does not just repeat the message.
    QFile::remove(documents() + "/Music/tarvel-theme.mp3");
    platform.dialogs.events.clear();
    ItemDownloadManager::instance().downloadItem(item("tarvel-theme.mp3"));
    ASSERT_TRUE(alerted());
    // The log covers both calls, so a count of one means the second was served from the stored
    // file.
    EXPECT_EQ(server.requestsTo("/data/items/tarvel-theme.mp3").size(), 1u);
    EXPECT_TRUE(platform.dialogs.ofKind("progress").isEmpty());
    EXPECT_TRUE(TestFiles::exists(documents() + "/Music/tarvel-theme.mp3"));
    EXPECT_EQ(closingAlert()->message, "music text");
}

TEST_F(ItemDownload, AFailedTransferClosesTheDialogAndTellsTheUser)
{
    // The answer breaks off partway. What has arrived by then must appear neither in the downloads
    // nor among the ringtones.
    server.addFault({{"path", "/data/items/tarvel-bell.ogg"}, {"truncate", true}});
    ItemDownloadManager::instance().downloadItem(item("tarvel-bell.ogg"));
    ASSERT_TRUE(alerted());
    EXPECT_EQ(closingAlert()->title, "Download failed");
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
    EXPECT_FALSE(TestFiles::exists(downloads() + "/tarvel-bell.ogg"));
    EXPECT_FALSE(TestFiles::exists(documents() + "/Ringtones/tarvel-bell.ogg"));
}

TEST_F(ItemDownload, AnEndlessItemEndsAtItsCapAndIsNotStored)
{
    server.addFault({{"path", "/data/items/tarvel-theme.mp3"}, {"endless", true}});
    ItemDownloadManager::instance().downloadItem(item("tarvel-theme.mp3"));
    // The server never finishes this answer, so only the cap can bring the alert. The longer wait
    // leaves time to reach it.
    ASSERT_TRUE(spinUntil([this] { return closingAlert() != nullptr; }, 30000)) << "held in memory without end";
    EXPECT_EQ(closingAlert()->title, "Download failed");
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
    EXPECT_FALSE(TestFiles::exists(downloads() + "/tarvel-theme.mp3"));
    EXPECT_FALSE(TestFiles::exists(documents() + "/Music/tarvel-theme.mp3"));
}

TEST_F(ItemDownload, AnAddressWithoutAFileNameIsRefused)
{
    // The first address ends in a slash and so has an empty name, the second ends in "..", and the
    // third is nothing but "..". Used as a file name, ".." would point above the downloads folder.
    for (const QString& address : {item(""), item(".."), QString("..")}) {
        SCOPED_TRACE(address.toStdString());
        platform.dialogs.events.clear();
        ItemDownloadManager::instance().downloadItem(address);
        // There is no wait before this check: the refusal is announced before downloadItem()
        // returns.
        ASSERT_NE(closingAlert(), nullptr);
        EXPECT_EQ(closingAlert()->title, "Download failed");
    }
    // A request sent by mistake would need a moment to reach the server's log, so the test lets
    // time pass before it expects the log to be empty.
    spinFor(100);
    EXPECT_TRUE(server.requestsTo("/data/items").empty());
    EXPECT_TRUE(QDir(downloads()).isEmpty());
}

TEST_F(ItemDownload, ItemsAskedForWhileOneIsFetchedFollowItInTurn)
{
    // The test does not wait between the two calls, so the second item is asked for while the
    // first is still being fetched.
    ItemDownloadManager::instance().downloadItem(item("tarvel-theme.mp3"));
    ItemDownloadManager::instance().downloadItem(item("tarvel-bell.ogg"));
    ASSERT_TRUE(spinUntil([this] { return platform.dialogs.ofKind("alert").size() == 2; }));
    EXPECT_TRUE(TestFiles::exists(documents() + "/Music/tarvel-theme.mp3"));
    EXPECT_TRUE(TestFiles::exists(documents() + "/Ringtones/tarvel-bell.ogg"));
    // The first alert belongs to the .mp3, which shows that the items finish in the order they
    // were asked for.
    EXPECT_EQ(platform.dialogs.ofKind("alert")[0].message, "music text");
}

}
