#pragma once

#include "core/Json.h"

#include <QString>

// "magazines/local.json": the issues downloaded to this device, one member per issue id, for
// the pages. Read once, on first use; rewritten after every change.
class LocalMagazineManager {
public:
    LocalMagazineManager();
    static LocalMagazineManager& instance();

    // The record of the issue whose download starts next; replaces an earlier one.
    void wait(const Json& record);
    // Hands the waiting record to the download that starts now, so each issue keeps its own.
    Json takeWaiting();
    // Lists record under issueId (replacing an entry of that id), with the page path of the
    // issue folders, and writes the file.
    void add(const QString& issueId, Json record);
    // Drops the issue and writes the file; an unknown id leaves the list as it was.
    void remove(const QString& issueId);

    const Json& list() const { return list_; }
    static QString file();

private:
    void save() const;

    Json list_ = Json::object();
    Json waiting_ = Json::object();
};
