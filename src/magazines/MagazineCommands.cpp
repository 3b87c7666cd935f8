/*
 * Turns page requests into newsstand actions: a download or delete request is checked, kept as
 * pending and put to the user in an alert. The alert's code and button come back through the web
 * view host's dialogClosed signal, and onAlertClosed then acts on the pending request. The pages'
 * commands reach the instance through the table filled in install().
 */
#include "magazines/MagazineCommands.h"

#include "bridge/AppCallCommands.h"
#include "bridge/WebViewManager.h"
#include "core/AppContext.h"
#include "core/DialogCodes.h"
#include "core/LanguageManager.h"
#include "core/SafePath.h"
#include "magazines/ItemDownloadManager.h"
#include "magazines/LocalMagazineManager.h"
#include "magazines/MagazineDownloadManager.h"
#include "platform/Dialogs.h"

namespace {
// The issue id of a page's request, when it names one folder and nothing else.
QString safeIssueId(const Json& command)
{
    // Looking up a member with value() throws on anything but an object; this also covers a
    // pending request that was never set.
    if (!command.is_object())
        return {};
    // The number 42 and the text "42" both give "42"; other types give an empty id, which callers
    // treat as no request.
    const QString id = MagazineDownloadManager::idText(command.value("issueid", Json()));
    return SafePath::isSafeElement(id) ? id : QString();
}
}

MagazineCommands::MagazineCommands()
{
    WebViewManager& host = WebViewManager::instance();
    host.listenToDialogs();
    connect(&host, &WebViewManager::dialogClosed, this, &MagazineCommands::onAlertClosed);
}

MagazineCommands& MagazineCommands::instance() { return AppContext::current().get<MagazineCommands>(); }

void MagazineCommands::install(AppCallCommands& table)
{
    instance(); // listens for the confirmations from now on
    table.add("downloadMagazine", [](const Json& c) { instance().askDownload(c); });
    table.add("deleteMagazine", [](const Json& c) { instance().askDelete(c); });
    table.add("downloadItem", [](const Json& c) { ItemDownloadManager::instance().downloadItem(JsonText::string(c, "path")); });
}

void MagazineCommands::askDownload(const Json& command)
{
    // A request without a usable id shows no dialog and leaves an earlier pending request in
    // place.
    if (safeIssueId(command).isEmpty())
        return;
    pendingDownload_ = command;
    QString message = LanguageManager::key("askMagazineDownload");
    // The language text carries XXX where the issue's name belongs.
    message.replace("XXX", JsonText::string(command, "name"));
    Dialogs::instance().showAlert({DialogCodes::MAGAZINE_DOWNLOAD, LanguageManager::key("confirm"), message,
        {LanguageManager::key("no"), LanguageManager::key("yes")}, false});
}

void MagazineCommands::askDelete(const Json& command)
{
    if (safeIssueId(command).isEmpty())
        return;
    pendingDelete_ = command;
    const QString message = "Do you want to delete \n\n" + JsonText::string(command, "name") + "\n\nfrom this device now?";
    Dialogs::instance().showAlert({DialogCodes::MAGAZINE_DELETE, LanguageManager::key("confirm"), message,
        {LanguageManager::key("no"), LanguageManager::key("yes")}, false});
}

void MagazineCommands::initMagazineDownload()
{
    const QString id = safeIssueId(pendingDownload_);
    if (id.isEmpty())
        return;
    // Must come before downloadIssue, which takes the waiting record at once; without a payload
    // the issue is listed with an empty record.
    LocalMagazineManager::instance().wait(pendingDownload_.value("payload", Json::object()));
    MagazineDownloadManager::instance().downloadIssue(id);
}

void MagazineCommands::onAlertClosed(int id, int button)
{
    // Buttons count from 0 in the order given to the alert, "no" then "yes", so only 1 confirms.
    if (button != 1)
        return;
    // The signal also reports alerts opened elsewhere, so the dialog code decides whether this one
    // matters here.
    if (id == DialogCodes::MAGAZINE_DOWNLOAD)
        initMagazineDownload();
    else if (id == DialogCodes::MAGAZINE_DELETE)
        deleteConfirmed();
}

void MagazineCommands::deleteConfirmed()
{
    const QString id = safeIssueId(pendingDelete_);
    if (id.isEmpty())
        return;
    // Unlisted before its folder goes: if the app is killed in between, a folder is left over, but
    // the pages list no issue whose files are gone.
    LocalMagazineManager::instance().remove(id);
    MagazineDownloadManager::instance().deleteIssue(id);
    WebViewManager::instance().reload(); // the page shows the new list
}
