#pragma once

#include "core/HttpClient.h"

#include <QString>

// What one download fetches and where it lands, settled when it is made: the request (or the
// install file to copy), the local file and the page path. A plain value, so a queue can hold
// tens of thousands of them and learn that a file is present without making a job for it.
class DownloadTarget {
public:
    DownloadTarget() = default;
    // address: a server address, or a file of the install folder (copied, not fetched).
    // fileName: when given, the local name is fileName + ".jpg".
    DownloadTarget(const QString& address, const QString& type, const QString& id = {}, const QString& fileName = {});

    QString type() const { return type_; }
    QString id() const { return id_; }
    // A request to send, or a local file to copy.
    bool hasRequest() const { return hasRequest_ || !localSource_.isEmpty(); }
    bool remote() const { return hasRequest_; }
    const HttpRequest& request() const { return request_; }
    const QString& localSource() const { return localSource_; }
    // The address the transfer reads: the request's address, or the install file's path.
    QString requestAddress() const;
    // Empty when the address gave no safe file name or the owner id would leave its folder.
    QString local() const { return local_; }
    QString localpath() const { return localpath_; }
    qint64 timestamp() const { return timestamp_; }
    void setTimestamp(qint64 stamp) { timestamp_ = stamp; }

    // Basic authentication when user is not empty and the address contains domain.
    void setAuthData(const QString& user, const QString& password, const QString& domain);
    void setTimeoutMs(int ms) { request_.timeoutMs = ms; }
    // A video's smaller preview, asked for when the large one failed. False when there is none.
    bool fallBack();

    // Character references (&amp; &#38; &#x26; ...) as their characters; a bare "&" stays.
    static QString decodeReferences(const QString& text);

    // The local file and page path a target of these would have, without settling its request;
    // both empty when there is no safe one.
    struct Place {
        QString local;
        QString localpath;
    };
    static Place place(const QString& address, const QString& type, const QString& id = {}, const QString& fileName = {});
    // As place, inside folder, which is what folder() gives: for work off the UI thread.
    static Place placeIn(const QString& folder, const QString& address, const QString& type, const QString& id = {},
        const QString& fileName = {});
    // The folder every target's file is placed in.
    static QString folder();

private:
    void prepareRequest(const QString& address);
    bool prepareLocalSource(const QString& address);
    void setRequestAddress(const QString& address);

    QString type_;
    QString id_;
    QString address_; // the request address, without its query
    QString query_;   // the GET variables, encoded
    HttpRequest request_;
    bool hasRequest_ = false;
    QString localSource_;
    QString local_;
    QString localpath_;
    qint64 timestamp_ = 0;
};
