/*
 * Finds out which stored files can still be read after a run and turns that into test
 * expectations. under() walks the storage folder and passes each kept file to damage(), which
 * chooses a check by the file's name. The resulting map goes to expectWhole() or expectHolds(). An
 * empty string means "no problem" all the way through.
 */
#include "StoredFiles.h"

#include "TestFiles.h"

#include "content/ArticleData.h"
#include "content/ArticleSourceData.h"
#include "content/ContentStore.h"
#include "content/FeedData.h"
#include "content/FeedItemData.h"
#include "content/FeedMediaItemData.h"
#include "content/GalleryData.h"
#include "content/ImageData.h"
#include "content/ObjectSerializer.h"
#include "content/VideoData.h"
#include "core/Json.h"
#include "templates/PackageFile.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

ObjectSerializer storeReader()
{
    ObjectSerializer serializer;
    serializer.registerType<ArticleData>();
    serializer.registerType<ArticleSourceData>();
    serializer.registerType<ImageData>();
    serializer.registerType<VideoData>();
    serializer.registerType<GalleryData>();
    serializer.registerType<FeedItemData>();
    serializer.registerType<FeedMediaItemData>();
    serializer.registerType<FeedData>();
    serializer.registerType<PackageFile>();
    return serializer;
}

}

std::string StoredFiles::listedIssuesMissing(const QString& root, const QByteArray& localList)
{
    const auto list = JsonText::parse(localList);
    if (!list || !list->is_object())
        return "the local magazine list is not an object";
    // Stops at the first listed issue without its data.json, so one message may stand for several.
    // An empty list has nothing to miss and passes.
    for (const auto& [issue, record] : list->items())
        if (!TestFiles::exists(root + "/magazines/" + JsonText::qt(issue) + "/data.json"))
            return "lists " + issue + " but its folder has no data.json";
    return "";
}

std::string StoredFiles::damage(const QString& root, const QString& file)
{
    const QByteArray bytes = TestFiles::read(file);
    // Only a list that parses goes on to the folder check; a broken one falls through to the next
    // test and is reported as "not JSON".
    if (file.endsWith("/magazines/local.json") && JsonText::parse(bytes))
        return listedIssuesMissing(root, bytes);
    if (file.endsWith(".json"))
        return JsonText::parse(bytes) ? "" : "not JSON";
    const ObjectSerializer serializer = storeReader();
    // Tested before the general ".tvk" case, which this name would match as well.
    if (file.endsWith("/data.tvk")) {
        const ContentStore::Read read = ContentStore::read(serializer, bytes);
        const bool whole = read.articles && read.galleries && read.videos && read.lastUpdate && read.feeds
            && read.feedItems && read.sources;
        return whole ? "" : "a value of the content store does not read back";
    }
    if (file.endsWith(".tvk")) {
        // empty() is asked first because front() needs an element.
        const auto values = serializer.read(bytes, 1);
        return !values.empty() && values.front() ? "" : "the store does not read back";
    }
    return "";
}

StoredFiles::Damage StoredFiles::under(const QString& root)
{
    Damage files;
    // A template's archive is unpacked into ".<template>.unpacking" first: a kill may cut a file
    // there, which nothing reads and the next unpacking clears, but never in the template.
    static const QRegularExpression staging("/\\.[^/]+\\.unpacking/");
    // Without QDir::Hidden, names that start with a dot would be passed over. With it the walk
    // also enters the staging folders, hence the filter below.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The key drops root and the slash after it: with root "/s", "/s/magazines/local.json"
        // becomes "magazines/local.json". A root that ends in a slash would cost each key its
        // first letter.
        if ((file.endsWith(".json") || file.endsWith(".tvk")) && !file.contains(staging))
            files[file.mid(root.size() + 1)] = damage(root, file);
    }
    return files;
}

void StoredFiles::expectWhole(const Damage& files, const std::string& when)
{
    for (const auto& [name, problem] : files)
        EXPECT_EQ(problem, "") << name.toStdString() << " " << when;
}

void StoredFiles::expectHolds(const Damage& files, const Damage& clean, const std::string& when)
{
    expectWhole(files, when);
    // Only the names in clean count, not its problems. Files beyond those are allowed, but must be
    // whole too.
    for (const auto& [name, problem] : clean)
        EXPECT_TRUE(files.count(name)) << name.toStdString() << " is not back " << when;
}
