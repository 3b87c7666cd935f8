/*
 * Brings the template records up to date once per process and then emits completed. init restores
 * the stored records, applies the shipped list, then asks the server for its list; each stage goes
 * through checkFile, which loads an entry only when its version is higher than the one in force.
 * loading_ and inFlight_ track loads that have not reported, and every report leads to
 * checkComplete, which ends the sync when nothing is outstanding. finishNow ends it early, after
 * which late answers are ignored.
 */
#include "templates/PackageManager.h"

#include "content/ObjectSerializer.h"
#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "core/BuildSettings.h"
#include "core/HttpClient.h"
#include "core/KeyProvider.h"
#include "core/Log.h"
#include "core/TarvelConstants.h"
#include "platform/Folders.h"
#include "platform/SystemServices.h"
#include "templates/HTMLManager.h"
#include "templates/PackageFile.h"
#include "templates/PackageSignature.h"

// FILES is built from BASE, so BASE must stay declared before it in the class: members are
// initialised in declaration order.
PackageManager::PackageManager()
    : BASE(TarvelConstants::instance().PACKAGE + (KeyProvider::appid().contains("development") ? "debug/" : "")),
      FILES(BASE + "files")
{
}

PackageManager& PackageManager::instance() { return AppContext::current().get<PackageManager>(); }

QString PackageManager::storeFile() const { return Folders::instance().storage() + "/packages.tvk"; }

void PackageManager::init()
{
    if (started_)
        return;
    started_ = true;
    // Must come before the shipped list, so that its entries are compared with the stored
    // versions. With version 5 stored, a shipped version 4 is passed over.
    restoreAccepted();
    const auto shipped = AtomicFile::read(HTMLManager::instance().base() + "/package.json");
    // Without a shipped list the server is not asked: shippedFailed_ lets checkComplete finish at
    // once with the restored records.
    if (!shipped) {
        shippedFailed_ = true;
        checkComplete();
        return;
    }
    packageLoadHandler(*shipped, true);
}

// The records of the last sync stay in force: a list or file of the same or a lower version
// (a replayed older list, a rolled-back server) changes nothing, and only a newer one is loaded.
void PackageManager::restoreAccepted()
{
    const auto bytes = AtomicFile::read(storeFile());
    if (!bytes)
        return;
    ObjectSerializer types;
    types.registerType<PackageFile>();
    const auto values = types.read(*bytes, 1);
    const auto* map = values[0] ? values[0]->as<SerialValue::Map>() : nullptr;
    if (!map)
        return;
    for (const auto& [name, value] : *map) {
        const auto stored = value.record<PackageFile>();
        if (!stored || stored->name != name || !stored->hasSafePlace())
            continue;
        // newFile is worked out afresh on a copy, since the install folder may have gained or lost
        // the file since the record was stored.
        auto record = std::make_shared<PackageFile>(*stored);
        record->checkShipped();
        records_[name].current = record;
    }
}

void PackageManager::packageLoadHandler(const QByteArray& text, bool fromInstall)
{
    const auto list = JsonText::parse(text);
    const bool usable = list && list->is_object();
    if (fromInstall) {
        // Shipped files load and report inside this call. While the flag is set, neither
        // checkComplete nor finishNow can end the sync or alter records_ under the loop. An
        // unusable shipped list still leads on to the server.
        processingShipped_ = true;
        if (usable)
            checkEntries(list->value("files", Json::array()), true, false);
        processingShipped_ = false;
        loadRemote();
        return;
    }
    if (usable) {
        // The general list goes first, so a custom entry of the same name needs a higher version
        // to win: general 3 and custom 3 keeps the general file, custom 4 replaces it.
        checkEntries(list->value("files", Json::array()), false, false);
        const auto custom = list->find("custom");
        if (custom != list->end() && custom->is_object())
            checkEntries(custom->value(JsonText::utf8(KeyProvider::appid()), Json::array()), false, true);
    }
    // Set only after both lists have been walked, so a load that ends early cannot complete the
    // sync while entries remain. An unusable list also ends here.
    serverDealtWith_ = true;
    checkComplete();
}

void PackageManager::loadRemote()
{
    const QUrl list(BASE + "package.json");
    HttpClient::instance().send(HttpRequest::get(list), [this, list](const HttpResponse& answer) {
        if (complete_)
            return; // too late for this launch
        if (!answer.ok) {
            qCWarning(lcPackage).noquote() << "package list not loaded:" << list.toString() << Log::outcome(answer);
            return remoteListFailed();
        }
        if (BuildSettings::instance().packageKey.isEmpty())
            return packageLoadHandler(answer.body, false);
        // A signing key is set: the list counts only with its detached signature.
        HttpClient::instance().send(HttpRequest::get(QUrl(list.toString() + ".sig")).limits(HttpRequest::SignatureBytes),
            [this, body = answer.body](const HttpResponse& signature) {
                if (complete_)
                    return;
                if (signature.ok && PackageSignature::verify(body, signature.body, BuildSettings::instance().packageKey))
                    packageLoadHandler(body, false);
                else {
                    qCWarning(lcPackage) << "package list refused: no valid signature for the settings' packageKey";
                    remoteListFailed();
                }
            });
    });
}

void PackageManager::remoteListFailed()
{
    // A failed list counts as dealt with; otherwise completed would have to wait for finishNow.
    serverDealtWith_ = true;
    checkComplete();
}

void PackageManager::checkEntries(const Json& entries, bool fromInstall, bool custom)
{
    if (!entries.is_array())
        return;
    for (const Json& entry : entries)
        checkFile(entry, fromInstall, custom);
}

void PackageManager::checkFile(const Json& entry, bool fromInstall, bool custom)
{
    auto record = PackageFile::fromEntry(entry);
    if (!record)
        return; // malformed, or it would leave the template folder
    // Set before load, because the server address depends on it.
    if (custom)
        record->custom = true;
    Slot& slot = records_[record->name];
    if (slot.current && slot.current->version >= record->version)
        return;
    // The count and inFlight_ must be updated before load, since an install file reports back
    // before load returns. That report may erase the slot, so slot must not be used after the
    // call.
    ++loading_;
    slot.previous = slot.current;
    slot.current = record;
    inFlight_.insert(record.get());
    record->load(fromInstall);
}

void PackageManager::fileLoaded(PackageFile* record, bool ok)
{
    if (complete_)
        return; // a file that came after finishNow: the working copy is made already
    inFlight_.erase(record);
    --loading_;
    auto it = records_.find(record->name);
    // A failed version 4 over a loaded version 3 puts 3 back in force. With no earlier record the
    // slot goes, so fileAvailable turns false and HTMLManager copies the shipped file, if there is
    // one.
    if (!ok && it != records_.end() && it->second.current.get() == record) {
        it->second.current = it->second.previous;
        it->second.previous = nullptr;
        if (!it->second.current)
            records_.erase(it);
    } else if (it != records_.end() && (ok || it->second.previous.get() == record)) {
        it->second.previous = nullptr; // a loaded newer record, or a failed older one, needs no fallback
    }
    checkComplete();
}

void PackageManager::finishNow()
{
    // A call before init has no effect and is not remembered.
    if (!started_ || complete_ || processingShipped_)
        return;
    for (auto it = records_.begin(); it != records_.end();) {
        Slot& slot = it->second;
        // With 4 loading over a loaded 3, 3 is kept. If the fallback is itself still loading, or
        // there is none, current becomes null and the slot is erased below.
        if (inFlight_.count(slot.current.get()))
            slot.current = inFlight_.count(slot.previous.get()) ? nullptr : slot.previous;
        slot.previous = nullptr;
        it = slot.current ? std::next(it) : records_.erase(it);
    }
    inFlight_.clear();
    // Later reports cannot push the count below zero: fileLoaded returns on complete_ before it
    // decrements.
    loading_ = 0;
    serverDealtWith_ = true;
    checkComplete();
}

void PackageManager::checkComplete()
{
    if (complete_ || loading_ > 0 || processingShipped_ || !(serverDealtWith_ || shippedFailed_))
        return;
    // Set before the signal, so a listener that calls back into finishNow finds the sync over.
    // Directly connected listeners run before the records are saved.
    complete_ = true;
    emit completed();
    save();
}

bool PackageManager::fileAvailable(const QString& name) const { return records_.count(name) != 0; }

std::shared_ptr<PackageFile> PackageManager::record(const QString& name) const
{
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.current;
}

bool PackageManager::create(const QString& name)
{
    auto r = record(name);
    return r && r->create();
}

QStringList PackageManager::createNew()
{
    QStringList failed;
    // current needs no null check: slots left without a record are erased when a load fails or
    // finishNow runs.
    for (const auto& [name, slot] : records_)
        if (slot.current->newFile && !slot.current->create())
            failed << name;
    return failed;
}

void PackageManager::save() const
{
    // By now no load is outstanding, so what is stored is what the next launch compares versions
    // against. A failed write is not reported.
    SerialValue::Map map;
    for (const auto& [name, slot] : records_)
        map.emplace_back(name, SerialValue(slot.current));
    if (AtomicFile::write(storeFile(), ObjectSerializer::write({SerialValue(std::move(map))})))
        SystemServices::instance().excludeFromBackup(storeFile());
}
