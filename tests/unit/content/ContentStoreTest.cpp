/*
 * Content is fed to the shared ArticleManager through its process calls, turned into store bytes,
 * and read back by separate ArticleManager objects, so that what they hold can only come from the
 * bytes or from what a test put in first. The first test goes through the real store file and
 * compares both the bytes and single values. The second writes shorter article records by hand and
 * reads them with today's reader. The third cuts or corrupts the bytes and checks what survives.
 * The fixture fills the shared manager, which must happen before any bytes are taken from it.
 */
#include "RecordedJobs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "content/ObjectWriter.h"
#include "core/AtomicFile.h"
#include "core/Configuration.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The article's stored form as older versions wrote it: ending after auth_domain, or after articleid.
class OldArticle : public ArticleData {
public:
    explicit OldArticle(bool withArticleid) : withArticleid_(withArticleid) {}
    // The calls carry no field names, so their order is the format: moving one would no longer
    // stand for the old form. Being virtual, this override is what puts the old layout into the
    // bytes when the article is written inside a map.
    void write(ObjectWriter& out) const override
    {
        out.text(headline());
        out.text(description());
        out.text(main());
        out.text(author());
        out.value(SerialValue::List{SerialValue("news")});
        out.value(QDateTime::fromMSecsSinceEpoch(date(), Qt::UTC));
        out.int32(id());
        out.boolean(featured());
        out.value(SerialValue::Map{{"main", SerialValue("../content/images/articles/4/m.jpg")}});
        out.boolean(complete());
        out.text(authUsername());
        out.text(authPassword());
        out.text(authDomain());
        // The two forms differ only in this last field, so a reader has to notice that the record
        // ends here.
        if (withArticleid_)
            out.text(articleid());
    }

private:
    bool withArticleid_;
};

class ContentStoreTest : public ::testing::Test {
protected:
    // This body runs after the members below are initialised, so the id is set once platform, jobs
    // and manager exist.
    ContentStoreTest() { Configuration::instance().setId(7); }

    TestPlatform platform;
    // The cast holds because the object handed over is itself a RecordedJobs. The initialiser uses
    // platform, so platform must stay declared before it.
    RecordedJobs& jobs
        = static_cast<RecordedJobs&>(platform.context.provide<ContentJobs>(std::make_unique<RecordedJobs>()));
    ArticleManager& manager = ArticleManager::instance();

    void fillEveryKind()
    {
        // 3 + 102400 + 4 characters, 102407 in all, which is the 100 * 1024 + 7 checked after the
        // restore.
        const QString body = "<p>" + QString(100 * 1024, 'b') + "</p>";
        // The article's date is in seconds and is expected back in milliseconds: 1700000000
        // becomes 1700000000000.
        manager.processArticles(JsonText::dump(Json{{"articles", {{{"id", 4}, {"articlesource_id", 2}, {"articleid", "src-4"},
                                                     {"headline", "Grüße"}, {"date", 1700000000}, {"main", body.toStdString()},
                                                     {"category", {"a", "b"}}, {"auth_username", "u"},
                                                     {"images", {{"main", "http://h/m.jpg"}, {"thumb", "http://h/t.jpg"}}}}}},
            {"activesources", {2}}, {"articlesources", {{{"id", 2}, {"name", "Blog"}}}}}));
        // This date is in milliseconds already and must come back unchanged. The video is found
        // again under its id with a letter in front, "v3", as the gallery is under "g6" and the
        // feed item under "f8".
        manager.processVideo(Json{{"videos", {{{"id", 3}, {"videoid", "V"}, {"title", "T"}, {"ordering", 2},
                                                {"date", 1700000000123LL}, {"likecount", 5}}}}});
        manager.processGalleries(Json{{"galleries", {{{"id", 6}, {"title", "G"}, {"auth_domain", "h"},
                                                       {"galleryimages", {{{"file", "http://h/1.jpg"}, {"caption", "c"}, {"gallery_id", 6}}}}}}}});
        // The two picture addresses fare differently: the feed's imgbigger stays a web address,
        // while the media's previewuri is later expected as a local path ending in the same file
        // name, p.jpg, under the item's key f8.
        manager.processSocial(Json{{"feed", {{{"id", 2}, {"name", "F"}, {"imgbigger", "http://h/b.png"}, {"type", 3}}}},
            {"feeditems", {{{"id", 8}, {"itemid", "p8"}, {"posted", 1600000000}, {"feed_id", 2}, {"itemuri", "http://h/p"},
                            {"feeditemmedias", {{{"id", 80}, {"feeditem_id", 8}, {"type", "VID"}, {"uri", "http://h/v.mp4"},
                                                 {"previewuri", "http://h/p.jpg"}}}}}}}});
        // Sets the flag that the round trip checks with complete(), so a value changed after the
        // parsing is stored as well.
        manager.markComplete("images/videos", "v3");
    }
};

} // namespace

TEST_F(ContentStoreTest, EveryRecordKindComesBackFromTheStoreFile)
{
    fillEveryKind();
    platform.scheduler.advance(1000);
    // An ASSERT, because the file read below is dereferenced and needs a store that was written.
    ASSERT_TRUE(manager.save());
    const QByteArray before = manager.storeBytes();

    ArticleManager restored;
    restored.restore(*AtomicFile::read(manager.local()));
    // Equal bytes cover every field that is written, but a field the writer leaves out would pass
    // too. That is why single values are checked one by one below.
    EXPECT_EQ(restored.storeBytes(), before) << "written again, the store is the same";

    const auto article = restored.getArticleByID("4");
    ASSERT_TRUE(article);
    EXPECT_EQ(article->main().size(), 100 * 1024 + 7) << "a long body is kept whole";
    EXPECT_EQ(article->headline(), "Grüße");
    EXPECT_EQ(article->articleid(), "src-4");
    EXPECT_EQ(article->articlesourceId(), 2);
    EXPECT_EQ(article->date(), 1700000000000LL);
    EXPECT_EQ(article->images()["thumb"], "http://h/t.jpg");
    EXPECT_EQ(article->category(), Json::array({"a", "b"}));
    EXPECT_EQ(article->authUsername(), "u");
    const auto video = restored.getVideoByID("v3");
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->complete());
    EXPECT_EQ(video->likes(), 5);
    EXPECT_EQ(video->date(), 1700000000123LL);
    const auto gallery = restored.getGalleryByID("g6");
    ASSERT_TRUE(gallery);
    // The sizes are asserted first, so that a lost entry ends the test instead of indexing into an
    // empty list.
    ASSERT_EQ(gallery->images().size(), 1u);
    EXPECT_EQ(gallery->images()[0]->caption(), "c");
    EXPECT_EQ(gallery->authDomain(), "h");
    ASSERT_EQ(restored.socialFeed().count(2), 1u);
    EXPECT_EQ(restored.socialFeed().at(2)->imgbig(), "http://h/b.png");
    const auto item = restored.getFeedItemByID("f8");
    ASSERT_TRUE(item);
    ASSERT_EQ(item->feedMediaItems().size(), 1u);
    EXPECT_EQ(item->feedMediaItems()[0]->preview(), "../content/images/feeditems/f8/p.jpg");
    EXPECT_EQ(item->posted().value_or(0), 1600000000000LL);
    ASSERT_EQ(restored.articleSources().size(), 1u);
    EXPECT_EQ(restored.articleSources()[0]->name(), "Blog");
    EXPECT_EQ(restored.lastUpdate(), manager.lastUpdate());
    EXPECT_TRUE(platform.system.excluded.contains(manager.local()));
}

TEST_F(ContentStoreTest, OldArticleFormsAreReadWithTheMissingFieldsAtTheirDefaults)
{
    for (const bool withArticleid : {false, true}) {
        auto old = std::make_shared<OldArticle>(withArticleid);
        old->setId(4);
        old->setHeadline("old");
        // Set in both rounds, so the empty articleid expected for the shorter form shows that the
        // value comes from the bytes alone.
        old->setArticleid("x-4");
        old->setAuthDomain("d");
        old->setComplete(true);
        ArticleManager restored;
        // Only the articles map is written, the first value of a store. The values that would
        // follow it are absent, and the articles must still be read.
        restored.restore(ObjectSerializer::write({SerialValue::Map{{"4", old}}}));
        const auto article = restored.getArticleByID("4");
        ASSERT_TRUE(article) << withArticleid;
        EXPECT_EQ(article->headline(), "old");
        EXPECT_EQ(article->authDomain(), "d");
        EXPECT_TRUE(article->complete());
        EXPECT_EQ(article->articleid(), withArticleid ? "x-4" : "");
        // Neither old form holds a source id, so the default of 0 is expected in both rounds.
        EXPECT_EQ(article->articlesourceId(), 0);
        EXPECT_EQ(article->mainImage(), "../content/images/articles/4/m.jpg");
    }
}

TEST_F(ContentStoreTest, ADamagedStoreKeepsWhatItCannotReadAndReadingWritesNoPageFile)
{
    fillEveryKind();
    const QByteArray bytes = manager.storeBytes();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The copy shares its data with bytes until the write through [0] detaches it, so the original
    // stays whole for the other cases.
    QByteArray flipped = bytes;
    flipped[0] = char(0xEE); // the articles map's tag: nothing after it can be placed
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QByteArray noise(4096, '\0');
    for (char& b : noise)
        b = char(random.bounded(256));
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated in the middle", bytes.left(bytes.size() / 2)},
        {"truncated near the end", bytes.left(bytes.size() - 3)},
        {"corrupt first tag", flipped},
        {"random bytes", noise},
    };
    for (const Case& c : cases) {
        ArticleManager target;
        // Gives each target a source of its own before the restore, so that a list which could not
        // be read can be told from one that was replaced.
        target.processArticles(JsonText::dump(Json{{"articles", Json::array()}, {"activesources", Json::array()},
            {"articlesources", {{{"id", 99}, {"name", "kept"}}}}}));
        target.restore(c.bytes);
        // The sources list is the last value: it survives only where the bytes hold it whole.
        ASSERT_FALSE(target.articleSources().empty()) << c.what;
        // The empty and cut cases are shorter than the store, and so is the 4096-byte noise, given
        // the 102407-character body. Only the corrupt first tag keeps the full length; for it the
        // list need only be non-empty, since either list may be there.
        if (c.bytes.size() < bytes.size())
            EXPECT_EQ(target.articleSources()[0]->name(), "kept") << c.what;
    }
    ArticleManager partly;
    // Three bytes less damage only the last value, so the article and the feed item, stored before
    // it, must both be there.
    partly.restore(bytes.left(bytes.size() - 3));
    EXPECT_TRUE(partly.getArticleByID("4")) << "values before the cut are read";
    EXPECT_TRUE(partly.getFeedItemByID("f8"));
    EXPECT_FALSE(QFileInfo::exists(manager.contentFolder() + "/articles.json"));
}
