/*
 * Takes one news article from the server's list to the store file and the page lists. A record is
 * filled first and localised afterwards, because placing its images uses the id, date and login
 * that fill sets. searchDownloads swaps the image addresses for page paths and queues a job for
 * each; standsFor works out the same result on a copy and queues nothing. Both go through
 * localise, so their results can be compared as text. write and read form a pair whose field order
 * is the store format.
 */
#include "content/ArticleData.h"

#include "content/ContentJobs.h"
#include "content/JsonStream.h"
#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/PresentFiles.h"
#include "content/SerialJson.h"
#include "content/ServerFields.h"
#include "core/SafePath.h"
#include "core/TVKTools.h"
#include "downloads/DownloadJob.h"
#include "platform/Folders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether every file is there. An article's files share one folder: it is opened once, so each
// check walks one name rather than the whole path (a large store checks tens of thousands).
bool allPresent(const QStringList& files, const PresentFiles* listed)
{
    // With a list at hand the answer comes from memory, without a system call for each file.
    if (listed)
        return std::all_of(files.begin(), files.end(), [listed](const QString& file) { return listed->contains(file); });
    // No files counts as all present, and the test also guards first() below.
    if (files.isEmpty())
        return true;
    const qsizetype slash = files.first().lastIndexOf('/');
    const QString folder = files.first().left(slash + 1);
    // The first file decides which folder is opened. If it cannot be opened, that file cannot be
    // found either, so the answer is already no.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool all = true;
    for (const QString& file : files) {
        struct stat info;
        // A name directly in the folder is looked up relative to the open handle; one in a deeper
        // or another folder is checked by its full path. With folder "/s/7/", "/s/7/a.jpg" is
        // looked up as "a.jpg", while "/s/7/x/b.jpg" takes the second way.
        all = file.startsWith(folder) && file.indexOf('/', folder.size()) < 0
            ? ::fstatat(dir, QFile::encodeName(file.mid(folder.size())).constData(), &info, 0) == 0
            : QFileInfo::exists(file);
        // Leaves by break rather than return, so that the folder handle is still closed.
        if (!all)
            break;
    }
    ::close(dir);
    return all;
}
}

ArticleData::ArticleData(qint64 made) : date_(made) {}

bool ArticleData::setComplete(bool v)
{
    // Compared before the field is overwritten: setting true a second time returns false, as does
    // setting false.
    const bool turned = v && !complete_;
    complete_ = v;
    return turned;
}

QString ArticleData::mainImage() const { return JsonText::string(images_, "main"); }

// A skipped key leaves its field as it was. That matters when reloadArticles fills a copy of a
// stored record: what the list omits keeps its stored value.
void ArticleData::fill(const ListValue& server)
{
    ServerFields::text(server, "headline", headline_);
    ServerFields::text(server, "description", description_);
    ServerFields::text(server, "main", main_);
    ServerFields::integer(server, "id", id_);
    ServerFields::flag(server, "featured", featured_);
    ServerFields::text(server, "author", author_);
    ServerFields::text(server, "auth_username", authUsername_);
    ServerFields::text(server, "auth_password", authPassword_);
    ServerFields::text(server, "auth_domain", authDomain_);
    ServerFields::integer(server, "articlesource_id", articlesourceId_);
    ServerFields::text(server, "articleid", articleid_);
    if (const ListValue* images = ServerFields::object(server, "images"); images && !images->ObjectEmpty())
        images_ = ServerList::ordered(*images);
    if (const ListValue* category = ServerFields::array(server, "category"); category && !category->Empty())
        category_ = ServerList::ordered(*category);
    ServerFields::seconds(server, "date", date_);
}

QStringList ArticleData::inlineAddresses(const QString& body)
{
    // Neither pattern crosses a line break: a tag split over two lines yields nothing. One of each
    // a thread: a merge reads its articles on several.
    static thread_local const QRegularExpression images(R"re(<img[^\r\n]+?src="([^"\r\n]+?)")re");
    static thread_local const QRegularExpression links(R"re(<a[^\r\n]+?href="([^"\r\n]+?)")re");
    QStringList found;
    for (const auto& match : images.globalMatch(body))
        found << match.captured(1);
    // A link counts only if its address contains .jpg or .png in either case, anywhere in it:
    // "PHOTO.JPG?w=2" is taken, "page.html" is not. Links follow all the images, whatever their
    // order in the body.
    for (const auto& match : links.globalMatch(body)) {
        const QString address = match.captured(1);
        const QString lower = address.toLower();
        if (lower.contains(".jpg") || lower.contains(".png"))
            found << address;
    }
    return found;
}

QString ArticleData::defaultImage()
{
    return TVKTools::fileURL(Folders::instance().install() + "/default/defaultimage.png");
}

ArticleData::Places ArticleData::places() { return {DownloadTarget::folder(), defaultImage()}; }

void ArticleData::localise(const QString& defaultImage, const std::function<QString(const QString& address)>& place)
{
    // The default image is put in before placing, so it passes through place like any other
    // address.
    if (mainImage().isEmpty())
        images_["main"] = JsonText::utf8(defaultImage);
    images_["main"] = JsonText::utf8(place(mainImage()));
    // The addresses are collected before the body is changed. An address used twice is listed
    // twice, and each pass replaces the first occurrence left, so both are reached.
    for (const QString& address : inlineAddresses(main_)) {
        // place receives the percent-decoded address, but the search below needs the spelling in
        // the body: "a%20b.jpg" is placed as "a b.jpg" and looked for as "a%20b.jpg".
        const QString path = place(QUrl::fromPercentEncoding(address.toUtf8()));
        const qsizetype at = main_.indexOf(address);
        if (at >= 0)
            main_.replace(at, address.size(), path);
    }
}

void ArticleData::searchDownloads()
{
    // The addresses of a complete article are page paths already; placing them again would queue
    // jobs for local paths.
    if (complete_)
        return;
    const QString owner = QString::number(id_);
    localise(defaultImage(), [&](const QString& address) {
        DownloadTarget target(address, DownloadJob::ARTICLE, owner);
        target.setTimestamp(date_);
        target.setAuthData(authUsername_, authPassword_, authDomain_);
        // Read before the target is moved into the queue on the next line.
        const QString path = target.localpath();
        ContentJobs::instance().add(std::move(target));
        return path;
    });
}

bool ArticleData::standsFor(const ArticleData& stored, const Places& places, const PresentFiles* listed) const
{
    // The plain fields are compared first, as they cost least. Body and images must wait, since
    // this record still holds server addresses where the stored one holds page paths.
    if (!stored.complete_ || id_ != stored.id_ || date_ != stored.date_ || headline_ != stored.headline_
        || description_ != stored.description_ || author_ != stored.author_ || featured_ != stored.featured_
        || authUsername_ != stored.authUsername_ || authPassword_ != stored.authPassword_
        || authDomain_ != stored.authDomain_ || articlesourceId_ != stored.articlesourceId_
        || articleid_ != stored.articleid_ || category_ != stored.category_)
        return false;
    // Works on a copy because mergeArticles goes on to call searchDownloads on this record when
    // the answer is no, and that needs the addresses as sent.
    ArticleData placed = *this;
    const QString owner = QString::number(id_);
    bool placeable = true;
    QStringList files;
    placed.localise(places.defaultImage, [&](const QString& address) {
        DownloadTarget::Place where = DownloadTarget::placeIn(places.folder, address, DownloadJob::ARTICLE, owner);
        // One address without a local place settles the answer as no, even if later ones can be
        // placed.
        placeable = placeable && !where.local.isEmpty();
        files << where.local;
        return where.localpath;
    });
    // The files come last: the disk or the list is consulted only when everything else agrees, and
    // never with an empty path.
    return placeable && placed.main_ == stored.main_ && placed.images_ == stored.images_ && allPresent(files, listed);
}

bool ArticleData::checkFiles(const QString& storage, const PresentFiles& listed) const
{
    QString relative = mainImage();
    // The stored path is relative to a folder one level below storage, so one leading "../" is
    // dropped: "../content/a.jpg" is looked up as "content/a.jpg" in storage.
    if (relative.startsWith("../"))
        relative.remove(0, 3);
    const auto path = SafePath::join(storage, relative);
    // A path that join refuses counts as missing, which makes readStore list the article for
    // repair.
    return path && listed.contains(*path);
}

void ArticleData::writeObject(JsonStream& out) const
{
    out.beginObject();
    out.key("headline").string(headline_).key("description").string(description_).key("main").string(main_);
    out.key("images").json(images_).key("date").integer(date_).key("featured").boolean(true).key("id").integer(id_);
    out.key("category").json(category_).key("author").string(author_).key("articleid").string(articleid_);
    out.key("articlesourceid").integer(articlesourceId_);
    out.endObject();
}

void ArticleData::writeFeedObject(JsonStream& out) const
{
    // The page address form: the view and its data as base64 JSON, relative to the working folder.
    const QByteArray view = R"({"view":"news","data":")" + QByteArray::number(id_) + R"("})";
    out.beginObject();
    out.key("id").integer(id_).key("itemid").string(articleid_).key("text").string(headline_);
    out.key("posted").integer(date_).key("feedID").integer(-1);
    // Base64 keeps the quotes and braces of the JSON out of the address. For article 12 the
    // encoded text is {"view":"news","data":"12"}.
    const QByteArray url = "index.html?" + view.toBase64();
    out.key("url").utf8(url.constData(), url.size());
    out.key("media").beginArray().beginObject();
    out.key("type").utf8("IMG", 3).key("url").string(mainImage()).key("feedItemID").integer(-1);
    out.endObject().endArray();
    out.endObject();
}

// No field carries a name or tag here, so read must take them in exactly this order. A new field
// can only go at the end, where read can tell an older record by its early end.
void ArticleData::write(ObjectWriter& out) const
{
    out.text(headline_);
    out.text(description_);
    out.text(main_);
    out.text(author_);
    out.value(SerialJson::toValue(category_));
    out.value(QDateTime::fromMSecsSinceEpoch(date_, Qt::UTC));
    out.int32(id_);
    out.boolean(featured_);
    out.value(SerialJson::toValue(images_));
    out.boolean(complete_);
    out.text(authUsername_);
    out.text(authPassword_);
    out.text(authDomain_);
    out.text(articleid_);
    out.int32(articlesourceId_);
}

bool ArticleData::read(ObjectReader& in)
{
    SerialValue category, date, images;
    // Stops at the first field that fails, leaving the earlier ones already overwritten, so a
    // record whose read returned false is only partly filled.
    if (!in.text(headline_) || !in.text(description_) || !in.text(main_) || !in.text(author_) || !in.value(category)
        || !in.value(date) || !in.int32(id_) || !in.boolean(featured_) || !in.value(images) || !in.boolean(complete_)
        || !in.text(authUsername_) || !in.text(authPassword_) || !in.text(authDomain_))
        return false;
    setCategory(SerialJson::toJson(category));
    setImages(SerialJson::toJson(images));
    // An invalid date leaves the one given at construction, which is 0 by default.
    if (date.toDate().isValid())
        date_ = date.toDate().toMSecsSinceEpoch();
    // Older stores end here, or after articleid.
    if (in.atEnd())
        return true;
    if (!in.text(articleid_))
        return false;
    // A record that ends after articleid is accepted too, and articlesourceId_ then keeps the
    // value it had.
    return in.atEnd() || in.int32(articlesourceId_);
}
