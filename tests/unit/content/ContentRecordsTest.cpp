/*
 * Fills single records with server-shaped JSON, without the store around them, and checks which
 * values they take over, which download jobs they queue and what form they give the pages.
 * Articles are filled from the root of a parsed ServerList, the other records straight from Json.
 * Queueing a download replaces the remote address in the record with a page path under
 * ../content/images, so tests look at both the recorded job and the rewritten field. A record that
 * is complete queues nothing more and keeps the address it has.
 */
#include "RecordedJobs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleData.h"
#include "content/PresentFiles.h"
#include "content/FeedData.h"
#include "content/FeedItemData.h"
#include "content/GalleryData.h"
#include "content/JsonStream.h"
#include "content/VideoData.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

class ContentRecords : public ::testing::Test {
protected:
    TestPlatform platform;
    RecordedJobs& jobs
        = static_cast<RecordedJobs&>(platform.context.provide<ContentJobs>(std::make_unique<RecordedJobs>()));

    // The list lives only for this call, so fill has to take its own copies of what the record
    // keeps.
    std::shared_ptr<ArticleData> article(const Json& server)
    {
        auto a = std::make_shared<ArticleData>();
        ServerList list;
        QString error;
        EXPECT_TRUE(list.parse(JsonText::dump(server), error)) << error.toStdString();
        a->fill(list.root());
        return a;
    }
};

// What a record streams into a page file, read back.
Json streamed(const std::function<void(JsonStream&)>& write)
{
    // The bytes are parsed again, so a test sees keys and values and not the layout of the text;
    // output that does not parse fails the test and gives null.
    JsonStream out;
    write(out);
    const auto parsed = JsonText::parse(out.take());
    EXPECT_TRUE(parsed);
    return parsed.value_or(Json());
}

QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

} // namespace

TEST_F(ContentRecords, ServerArticleValuesThatAreFalseZeroEmptyOrOfTheWrongKindKeepTheDefaults)
{
    struct Case {
        const char* what;
        Json server;
        qint32 id;
        bool featured;
        QString headline;
    };
    // A false, zero or empty value counts as not given, so the default stands: featured false
    // still reads true and id 0 reads -1. Text that holds a number is converted, though, so "12"
    // gives 12.
    const Case cases[] = {
        {"featured false", {{"id", 4}, {"featured", false}}, 4, true, ""},
        {"id 0", {{"id", 0}, {"headline", "h"}}, -1, true, "h"},
        {"id as text", {{"id", "12"}}, 12, true, ""},
        {"headline of the wrong kind", {{"id", 3}, {"headline", Json::array({1})}}, 3, true, ""},
        {"empty headline", {{"headline", ""}}, -1, true, ""},
        {"null headline", {{"headline", nullptr}}, -1, true, ""},
        {"unknown key", {{"id", 5}, {"nosuchfield", "x"}}, 5, true, ""},
    };
    for (const Case& c : cases) {
        const auto a = article(c.server);
        EXPECT_EQ(a->id(), c.id) << c.what;
        EXPECT_EQ(a->featured(), c.featured) << c.what;
        EXPECT_EQ(a->headline(), c.headline) << c.what;
    }
    const auto dated = article({{"date", 1700000000}, {"complete", true}});
    EXPECT_EQ(dated->date(), 1700000000000LL) << "dates of articles come in seconds";
    EXPECT_FALSE(dated->complete()) << "completion is the queue's business, not the server's";
}

TEST_F(ContentRecords, WholeNumbersBeyondTheFieldsRangeKeepTheDefault)
{
    // The largest doubles below 2^31 and 2^63 fit; 2^31 and 2^63 - 1 (which a double rounds to 2^63) do not.
    struct Case {
        Json value;
        qint64 date;
    };
    // 9223372036854774784 is 2^63 less 1024, the nearest double below 2^63. The smallest value is
    // written as a subtraction because the literal 9223372036854775808 does not fit a signed
    // 64-bit number.
    const Case videoDates[] = {{9223372036854774784LL, 9223372036854774784LL}, {9223372036854775807LL, 5},
        {9223372036854775808ULL, 5}, {-9223372036854775807LL - 1, -9223372036854775807LL - 1}};
    for (const Case& c : videoDates) {
        VideoData video;
        video.setDate(5);
        video.fill({{"date", c.value}});
        EXPECT_EQ(video.date(), c.date) << c.value.dump();
    }
    EXPECT_EQ(article({{"id", 2147483647}})->id(), 2147483647);
    EXPECT_EQ(article({{"id", 2147483648LL}})->id(), -1);
}

TEST_F(ContentRecords, AnArticleWithoutMainImageGetsTheShippedDefaultInItsOwnFolder)
{
    // No images at all, an empty main image and a thumbnail alone are treated alike: in none of
    // them is there a main image to fetch.
    for (const Json& images : {Json::object(), Json{{"main", ""}}, Json{{"thumb", "http://h/t.jpg"}}}) {
        jobs.jobs.clear();
        const auto a = article({{"id", 9}, {"images", images}});
        a->searchDownloads();
        ASSERT_EQ(jobs.jobs.size(), 1u);
        // The shipped file is queued by its path in the install folder, like a download, and ends
        // up under the article's own folder, here 9.
        EXPECT_EQ(jobs.addresses()[0], QDir::cleanPath(platform.folders.install() + "/default/defaultimage.png"));
        EXPECT_EQ(a->mainImage(), "../content/images/articles/9/defaultimage.png");
        EXPECT_EQ(jobs.jobs[0]->timestamp(), a->date());
    }
}

TEST_F(ContentRecords, InlineAddressesAreFoundOnOneLineOnlyAndImageLinksByTheirLowerCaseName)
{
    struct Case {
        const char* what;
        QString body;
        QStringList addresses;
    };
    // Image tags are listed before links, so s.gif precedes big.PNG although the link stands first
    // in the text. Repeated addresses are kept, because each entry later replaces one occurrence.
    const Case cases[] = {
        {"two on a line, one on the next",
            "<p><img class=\"a\" src=\"http://h/1.jpg\"> <img src=\"http://h/2.jpg\"></p>\n<img alt=\"\" src=\"http://h/3.jpg\">",
            {"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"}},
        {"a line break between the tag and its src", "<img\nsrc=\"http://h/1.jpg\">", {}},
        {"an address split by a line break", "<img src=\"http://h/1\n.jpg\">", {}},
        {"image tags before links", "<a href=\"http://h/big.PNG\">x</a><img src=\"http://h/s.gif\">",
            {"http://h/s.gif", "http://h/big.PNG"}},
        {"a link to a page", "<a href=\"http://h/page.html\">more</a>", {}},
        {"the same address twice", "<img src=\"http://h/1.jpg\"><img src=\"http://h/1.jpg\">",
            {"http://h/1.jpg", "http://h/1.jpg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArticleData::inlineAddresses(c.body), c.addresses) << c.what;
}

TEST_F(ContentRecords, InlineImagesBecomePagePathsOneOccurrencePerAddress)
{
    const QString body = "<img src=\"http://h/a%20b.jpg\">\n<img src=\"http://h/1.jpg\"><a href=\"http://h/1.jpg\">z</a>";
    const auto a = article({{"id", 21}, {"main", body.toStdString()}, {"images", {{"main", "http://h/m%20n.jpg"}}}});
    a->searchDownloads();
    // One job is for the main image and one for each of the three addresses in the body, with the
    // repeated 1.jpg counted twice.
    ASSERT_EQ(jobs.jobs.size(), 4u);
    EXPECT_EQ(a->mainImage(), "../content/images/articles/21/mn.jpg") << "the main image's name loses its %20";
    EXPECT_EQ(jobs.addresses()[1], "http://h/a b.jpg") << "inline addresses are percent-decoded";
    EXPECT_EQ(jobs.paths()[1], "../content/images/articles/21/a b.jpg");
    EXPECT_EQ(jobs.paths()[2], jobs.paths()[3]);
    // Each listed address replaces one occurrence in the text. The second 1.jpg entry is what
    // turns the link into a page path as well.
    EXPECT_EQ(a->main(),
        "<img src=\"../content/images/articles/21/a b.jpg\">\n<img src=\"../content/images/articles/21/1.jpg\">"
        "<a href=\"../content/images/articles/21/1.jpg\">z</a>");
}

TEST_F(ContentRecords, ArticleJobsCarryItsAuthenticationAndACompleteArticleMakesNone)
{
    const auto a = article({{"id", 2}, {"images", {{"main", "http://secure.example/m.jpg"}}},
        {"auth_username", "u"}, {"auth_password", "p"}, {"auth_domain", "secure.example"}});
    a->searchDownloads();
    ASSERT_EQ(jobs.jobs.size(), 1u);
    // The image's host equals auth_domain, and the job gets one header, whose value is Basic
    // followed by the Base64 form of user and password joined by a colon.
    const auto& headers = jobs.jobs[0]->remotePath().headers;
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].second, "Basic " + QByteArray("u:p").toBase64());

    jobs.jobs.clear();
    // Nothing is queued for a complete article, so nothing is rewritten either and the address
    // stays as it was given.
    const auto done = article({{"id", 3}, {"images", {{"main", "http://h/m.jpg"}}}});
    done->setComplete(true);
    done->searchDownloads();
    EXPECT_TRUE(jobs.jobs.empty());
    EXPECT_EQ(done->mainImage(), "http://h/m.jpg");
}

// The files are listed once, after they were written; one outside the listed folder is looked
// up on the disk.
TEST_F(ContentRecords, CheckFilesLooksForTheMainImageUnderTheStorageFolder)
{
    struct Case {
        const char* what;
        QString main;
        bool create;
        bool expected;
    };
    const Case cases[] = {
        {"present", "../content/images/articles/1/m.jpg", true, true},
        {"missing", "../content/images/articles/1/gone.jpg", false, false},
        {"outside the listed folder", "../content/images/galleries/g1/m.jpg", true, true},
        {"outside the listed folder, missing", "../content/images/galleries/g1/gone.jpg", false, false},
        {"leaving the storage folder", "../../install/default/defaultimage.png", false, false},
        {"empty", "", false, false},
    };
    const QString storage = platform.folders.storage();
    for (const Case& c : cases) {
        // Page paths start one level up, so dropping the first three characters, "../", turns them
        // into paths under the storage folder, such as content/images/articles/1/m.jpg. The file
        // has to exist before the listing below is taken.
        if (c.create)
            TestFiles::write(storage + "/" + c.main.mid(3), "png");
        const PresentFiles listed = PresentFiles::list(storage + "/content/images/articles");
        ArticleData a;
        a.setImages(Json{{"main", c.main.toStdString()}});
        EXPECT_EQ(a.checkFiles(storage, listed), c.expected) << c.what;
    }
}

TEST_F(ContentRecords, JsonFormsUseThePagesKeys)
{
    // featured comes as false and is ignored like an absent value, so the page form below still
    // says true. The date of 100 seconds appears as 100000.
    const auto a = article({{"id", 8}, {"articleid", "src-8"}, {"articlesource_id", 2}, {"headline", "H"},
        {"date", 100}, {"featured", false}, {"images", {{"main", "http://h/m.jpg"}, {"thumb", "t"}}}});
    a->searchDownloads();
    const Json news = streamed([&](JsonStream& out) { a->writeObject(out); });
    EXPECT_EQ(keysOf(news), QStringList({"headline", "description", "main", "images", "date", "featured", "id",
                                "category", "author", "articleid", "articlesourceid"}));
    EXPECT_EQ(news["featured"], true);
    EXPECT_EQ(news["articlesourceid"], 2);
    EXPECT_EQ(news["date"], 100000);
    EXPECT_EQ(news["images"]["thumb"], "t");

    const Json feed = streamed([&](JsonStream& out) { a->writeFeedObject(out); });
    EXPECT_EQ(feed["itemid"], "src-8");
    EXPECT_EQ(feed["text"], "H");
    EXPECT_EQ(feed["posted"], 100000);
    EXPECT_EQ(feed["feedID"], -1);
    const QString url = QString::fromStdString(feed["url"].get<std::string>());
    ASSERT_TRUE(url.startsWith("index.html?"));
    // The 11 characters of index.html? are cut off and the rest is decoded strictly: a character
    // outside the Base64 alphabet ends the decoding instead of being skipped.
    const auto view = JsonText::parse(QByteArray::fromBase64(url.mid(11).toUtf8(), QByteArray::AbortOnBase64DecodingErrors));
    ASSERT_TRUE(view);
    EXPECT_EQ((*view)["view"], "news");
    EXPECT_EQ((*view)["data"], "8");
    // The article carries no feed item id, so -1 is expected there, and its main image serves as
    // the single media entry.
    EXPECT_EQ(feed["media"], Json::array({Json{{"type", "IMG"}, {"url", "../content/images/articles/8/m.jpg"}, {"feedItemID", -1}}}));

    VideoData v;
    v.setId("v5");
    v.setViews(12);
    const Json video = v.toObject();
    EXPECT_EQ(video["id"], 5);
    EXPECT_EQ(video["view"], 12);
    EXPECT_FALSE(video.contains("views"));

    FeedData f;
    f.fill({{"id", 3}, {"imgbigger", "http://h/big.png"}, {"feedid", "net-3"}, {"isprivate", 1}, {"uri", "http://h/f"}});
    const Json feedForm = f.toObject();
    EXPECT_EQ(keysOf(feedForm), QStringList({"id", "name", "slug", "feedID", "img", "imgBig", "type", "url", "isPrivate"}));
    EXPECT_EQ(feedForm["imgBig"], "http://h/big.png");
    EXPECT_EQ(feedForm["feedID"], "net-3");
    EXPECT_EQ(feedForm["isPrivate"], true);
}

TEST_F(ContentRecords, VideoPreviewsComeFromTheThumbnailHostOrTheServerAndACompleteVideoKeepsItsOwn)
{
    platform.settings.thumbnailHost = "http://thumbs.example/";
    VideoData v;
    v.fill({{"id", 5}, {"videoid", "XYZ"}, {"date", 1700000000000LL}});
    EXPECT_EQ(v.id(), "v5");
    EXPECT_EQ(v.date(), 1700000000000LL) << "video dates come in milliseconds";
    v.loadImages();
    ASSERT_EQ(jobs.jobs.size(), 1u);
    EXPECT_EQ(jobs.addresses()[0], "http://thumbs.example/vi/XYZ/maxresdefault.jpg");
    EXPECT_EQ(v.preview(), "../content/images/videos/v5/XYZ.jpg");

    // An address of its own takes the place of the thumbnail host, but the local file is still
    // named after the video id, so own.png is kept as XYZ.jpg.
    v.setPreview("http://h/own.png");
    v.loadImages(true);
    ASSERT_EQ(jobs.jobs.size(), 2u);
    EXPECT_EQ(jobs.addresses()[1], "http://h/own.png");
    EXPECT_EQ(v.preview(), "../content/images/videos/v5/XYZ.jpg");

    v.setComplete(true);
    v.setPreview("../content/images/videos/v5/XYZ.jpg");
    v.loadImages(true);
    EXPECT_EQ(jobs.jobs.size(), 2u);
    EXPECT_EQ(v.preview(), "../content/images/videos/v5/XYZ.jpg");
}

TEST_F(ContentRecords, AGalleryKeepsOnlyTheFirstImageOfAFileName)
{
    GalleryData g;
    g.setAuthUsername("u");
    g.setAuthUsername(""); // empty values leave the field
    EXPECT_EQ(g.authUsername(), "u");
    // Both pic.jpg files would land at the same local path, so the second entry is dropped along
    // with its caption. The folder g4 comes from the gallery_id of the images, as the gallery
    // itself was given no id.
    g.setImages(Json::array({
        {{"file", "http://h/a/pic.jpg"}, {"caption", "first"}, {"gallery_id", 4}},
        {{"file", "http://h/b/pic.jpg"}, {"caption", "second"}, {"gallery_id", 4}},
        {{"file", "http://h/b/other.jpg"}, {"caption", "third"}, {"gallery_id", 4}},
    }));
    ASSERT_EQ(g.images().size(), 2u);
    EXPECT_EQ(g.images()[0]->caption(), "first");
    EXPECT_EQ(g.images()[0]->file(), "../content/images/galeries/g4/pic.jpg");
    EXPECT_EQ(g.images()[1]->caption(), "third");
    EXPECT_EQ(jobs.jobs.size(), 3u) << "the duplicate's job is queued all the same";
    EXPECT_EQ(jobs.jobs[0]->timestamp(), 1);
}

TEST_F(ContentRecords, FeedItemsCompleteWithoutMediaAndNeverTurnBack)
{
    // With no media there is nothing to fetch, so the check alone completes the item. The posting
    // time is turned from seconds into milliseconds.
    FeedItemData bare;
    bare.fill({{"id", 17}, {"posted", 1600000000}, {"text", "t"}});
    bare.checkComplete();
    EXPECT_TRUE(bare.complete());
    EXPECT_EQ(bare.checkID(), 17);
    EXPECT_EQ(bare.posted().value_or(0), 1600000000000LL);
    try {
        // Completion goes one way: taking it back throws, and the item stays complete afterwards.
        bare.setComplete(false);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "STOP MAL!");
    }
    EXPECT_TRUE(bare.complete());

    FeedItemData withMedia;
    withMedia.fill({{"id", 18}});
    withMedia.addMedia(std::make_shared<FeedMediaItemData>());
    withMedia.checkComplete();
    EXPECT_FALSE(withMedia.complete());
}

TEST_F(ContentRecords, FeedMediaQueueTheImageOrTheVideoPreview)
{
    struct Case {
        const char* type;
        bool urlMoves;
        bool previewMoves;
    };
    // An image entry has its url fetched and rewritten, a video entry only its preview, so the
    // video itself stays at its remote address. The type TXT queues nothing and keeps both
    // addresses.
    for (const Case c : {Case{"IMG", true, false}, Case{"VID", false, true}, Case{"TXT", false, false}}) {
        jobs.jobs.clear();
        FeedMediaItemData m;
        m.fill({{"type", c.type}, {"feeditem_id", 6}, {"uri", "http://h/u.jpg"}, {"previewuri", "http://h/p.jpg"}});
        m.checkImages(1234);
        EXPECT_EQ(jobs.jobs.size(), c.urlMoves || c.previewMoves ? 1u : 0u) << c.type;
        EXPECT_EQ(m.url(), c.urlMoves ? "../content/images/feeditems/f6/u.jpg" : "http://h/u.jpg") << c.type;
        EXPECT_EQ(m.preview(), c.previewMoves ? "../content/images/feeditems/f6/p.jpg" : "http://h/p.jpg") << c.type;
        if (!jobs.jobs.empty())
            EXPECT_EQ(jobs.jobs[0]->timestamp(), 1234);
    }
}
