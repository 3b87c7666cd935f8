#pragma once

#include "content/SerialRecord.h"
#include "content/ServerList.h"
#include "core/Json.h"

#include <QString>

#include <functional>

class JsonStream;
class PresentFiles;

// A news article. Its image addresses become page paths of local copies as soon as their
// download jobs are made; `complete` tells whether those copies have arrived.
class ArticleData : public SerialRecord {
public:
    // made: the record's date until the server names one (the Scheduler's clock, from the maker);
    // records read from the store take theirs from the bytes.
    explicit ArticleData(qint64 made = 0);

    QString headline() const { return headline_; }
    void setHeadline(const QString& v) { headline_ = v; }
    QString description() const { return description_; }
    void setDescription(const QString& v) { description_ = v; }
    QString main() const { return main_; }
    void setMain(const QString& v) { main_ = v; }
    qint32 id() const { return id_; }
    void setId(qint32 v) { id_ = v; }
    bool featured() const { return featured_; }
    void setFeatured(bool v) { featured_ = v; }
    QString author() const { return author_; }
    void setAuthor(const QString& v) { author_ = v; }
    bool complete() const { return complete_; }
    // True when this turned the article complete: the page files are then due.
    bool setComplete(bool v);
    QString authUsername() const { return authUsername_; }
    void setAuthUsername(const QString& v) { authUsername_ = v; }
    QString authPassword() const { return authPassword_; }
    void setAuthPassword(const QString& v) { authPassword_ = v; }
    QString authDomain() const { return authDomain_; }
    void setAuthDomain(const QString& v) { authDomain_ = v; }
    qint32 articlesourceId() const { return articlesourceId_; }
    void setArticlesourceId(qint32 v) { articlesourceId_ = v; }
    QString articleid() const { return articleid_; }
    void setArticleid(const QString& v) { articleid_ = v; }
    // The image map; its "main" entry is the main image.
    const Json& images() const { return images_; }
    void setImages(const Json& v) { images_ = v.is_object() ? v : Json::object(); }
    QString mainImage() const;
    const Json& category() const { return category_; }
    void setCategory(const Json& v) { category_ = v.is_array() ? v : Json::array(); }
    qint64 date() const { return date_; } // milliseconds since the epoch
    void setDate(qint64 ms) { date_ = ms; }

    // Copies every key of a server article that names a field; false, 0, empty and null values
    // and values of the wrong kind are skipped, "date" is read in seconds.
    void fill(const ListValue& server);
    // Queues the targets of the main image and of the inline images of `main`, whose addresses
    // become page paths. A complete article is left alone.
    void searchDownloads();
    // Where an article's files are placed, taken once for a whole list on the UI thread, so that
    // records can be compared on other threads.
    struct Places {
        QString folder;       // DownloadTarget's
        QString defaultImage; // the main image of an article without one
    };
    static Places places();
    static QString defaultImage();
    // True when this record, as the server sent it, would become stored (complete) once its
    // addresses are page paths, and every one of its files is present (as listed, when a list is
    // given): stored can then stay as it is, without a target queued for each file it already has.
    // Touches only the two records, places and listed: it may run on any thread.
    bool standsFor(const ArticleData& stored, const Places& places, const PresentFiles* listed = nullptr) const;
    // The main image's local copy is among the files listed in the storage folder.
    bool checkFiles(const QString& storage, const PresentFiles& listed) const;
    // The article as "articles.json" lists it, and as "social.json" mixes it into the feed.
    void writeObject(JsonStream& out) const;
    void writeFeedObject(JsonStream& out) const;

    QString typeName() const override { return "ArticleData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

    // Inline image addresses of an article body, in the order their jobs are made.
    static QStringList inlineAddresses(const QString& body);

private:
    // Turns the image addresses into the page paths place gives for them.
    void localise(const QString& defaultImage, const std::function<QString(const QString& address)>& place);

    QString headline_;
    QString description_;
    QString main_;
    qint32 id_ = -1;
    bool featured_ = true;
    QString author_;
    bool complete_ = false;
    QString authUsername_;
    QString authPassword_;
    QString authDomain_;
    qint32 articlesourceId_ = 0;
    QString articleid_;
    Json images_ = Json::object();
    Json category_ = Json::array();
    qint64 date_;
};
