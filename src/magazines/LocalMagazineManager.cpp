/*
 * Holds the list of downloaded issues in memory as a JSON object keyed by issue id and writes the
 * whole of it to disk after a change. The record set by wait() is kept apart from the list: it is
 * stored only if the download that took it passes it to add().
 */
#include "magazines/LocalMagazineManager.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/PageFiles.h"
#include "magazines/MagazineDownloadManager.h"
#include "platform/SystemServices.h"

#include <QFileInfo>

LocalMagazineManager::LocalMagazineManager()
{
    const auto bytes = AtomicFile::read(file());
    const auto json = bytes ? JsonText::parse(*bytes) : std::nullopt;
    if (json && json->is_object()) {
        list_ = *json;
        return;
    }
    // Missing on a new installation; unreadable after damage: start empty and say so on disk.
    save();
}

LocalMagazineManager& LocalMagazineManager::instance() { return AppContext::current().get<LocalMagazineManager>(); }

QString LocalMagazineManager::file() { return MagazineDownloadManager::folder() + "/local.json"; }

void LocalMagazineManager::wait(const Json& record) { waiting_ = record; }

Json LocalMagazineManager::takeWaiting()
{
    // Emptied as it is taken, so a second call without a new wait() gets an empty object.
    Json record = waiting_;
    waiting_ = Json::object();
    return record;
}

void LocalMagazineManager::add(const QString& issueId, Json record)
{
    // Setting a member on a string or an array would throw, so such a record is replaced by an
    // empty object.
    if (!record.is_object())
        record = Json::object();
    record["path"] = "../magazines/";
    list_[JsonText::utf8(issueId)] = std::move(record);
    save();
}

void LocalMagazineManager::remove(const QString& issueId)
{
    list_.erase(JsonText::utf8(issueId));
    save();
}

void LocalMagazineManager::save() const
{
    // After a failed write the change stays in memory, and the next successful save writes it too.
    if (AtomicFile::write(file(), JsonText::dump(list_))) {
        SystemServices::instance().excludeFromBackup(file());
        PageFiles::instance().changed(file());
    }
}
