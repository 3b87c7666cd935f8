/*
 * Fills the command table with small handlers that read their members through text and truth and
 * pass them to the managers. Navigation is put off by a short delay, so those handlers work out
 * their values first. The article retry runs in two halves: articleError shows the alert, and the
 * connection made in install reloads the page when it closes.
 */
#include "bridge/ShellCommands.h"

#include "bridge/AppCallCommands.h"
#include "bridge/VideoManager.h"
#include "bridge/WebViewManager.h"
#include "content/ArticleManager.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"
#include "core/LanguageManager.h"
#include "platform/Dialogs.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "shell/SubmenuView.h"
#include "shell/ViewManager.h"

namespace {
// The task runs after the command is gone, so callers capture copies and never the Json reference.
void later(std::function<void()> task) { Scheduler::instance().after(ShellCommands::NAVIGATION_DELAY_MS, std::move(task)); }

void selectTab(int index) { emit EnvironmentData::instance().selectTabRequested(index); }
}

void ShellCommands::install(AppCallCommands& commands)
{
    // Registered with no effect, so that run still finds them and returns true.
    for (const char* nothing : {"trace", "flushHistory", "readPDF", "updateViewport"})
        commands.add(nothing, [](const Json&) {});
    commands.add("loadingComplete", [](const Json&) { WebViewManager::instance().loadingComplete(); });
    commands.add("waitLoading", [](const Json&) { WebViewManager::instance().waitLoading(false); });
    // Differs from waitLoading only in the home mark, which makes the loadingComplete that ends
    // the load emit homeShown.
    commands.add("waitLoadingHome", [](const Json&) { WebViewManager::instance().waitLoading(true); });
    commands.add("playVideo", [](const Json& c) { VideoManager::instance().play(text(c, "file")); });
    commands.add("disposeVideo", [](const Json&) { VideoManager::instance().stop(); });
    commands.add("magazineResize", [](const Json& c) { WebViewManager::instance().setFullViewport(truth(c, "fullsize")); });
    commands.add("maintabnavigation", [](const Json& c) {
        const int index = leadingInteger(text(c, "id"));
        later([index] { selectTab(index); });
    });
    commands.add("subtabnavigation", [](const Json& c) {
        const QString view = text(c, "id");
        later([view] { SubmenuView::instance().navigate(view, QString()); });
    });
    commands.add("viewnavigation", [](const Json& c) {
        const Json entry = {{"type", HTML_VIEW}, {"data", JsonText::utf8(text(c, "id"))}};
        later([entry] { selectTab(ViewManager::instance().searchMainIndex(entry)); });
    });
    commands.add("alert", [](const Json& c) {
        Dialogs::instance().showAlert({DialogCodes::ALERT, text(c, "title"), text(c, "message"), {}, false});
    });
    commands.add("toast", [](const Json& c) { Dialogs::instance().toast(text(c, "message"), true); });
    commands.add("articleError", [](const Json&) { articleError(); });
    commands.add("openexternal", [](const Json& c) { SystemServices::instance().openExternal(text(c, "url")); });

    auto& host = WebViewManager::instance();
    // Each call of install adds another such connection, so a second call for the same host would
    // reload the page twice. Whichever button closes the alert, the page reloads.
    QObject::connect(&host, &WebViewManager::dialogClosed, &host, [](int id, int) {
        if (id == DialogCodes::ARTICLE_ERROR)
            WebViewManager::instance().reload();
    });
}

void ShellCommands::articleError()
{
    ArticleManager::instance().startDatarun();
    // The host passes on closed alerts only once this has been called, so without it the reload
    // connected in install would not run.
    WebViewManager::instance().listenToDialogs();
    Dialogs::instance().showAlert({DialogCodes::ARTICLE_ERROR, LanguageManager::key("oops"),
        LanguageManager::key("articleerror"), {LanguageManager::key("retrySmall")}, false});
}

int ShellCommands::leadingInteger(const QString& text)
{
    // Sign first, then base, then digits up to the first character that is none: "-12px" gives
    // -12, and "0x1F" gives 1 * 16 + 15 = 31.
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith('-');
    if (negative || t.startsWith('+'))
        ++i;
    int base = 10;
    if (t.mid(i, 2).compare("0x", Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const int digit = QString(t[i]).toInt(nullptr, base);
        // toInt gives 0 for a failure as well as for "0", so a 0 from any other character ends the
        // number.
        if (!t[i].isLetterOrNumber() || (digit == 0 && t[i] != '0'))
            break;
        // Far beyond any tab: kept at the largest index, which names none.
        value = std::min<qint64>(value * base + digit, std::numeric_limits<int>::max());
    }
    // The value never exceeds the largest int, so neither sign can overflow the cast.
    return int(negative ? -value : value);
}

QString ShellCommands::text(const Json& command, const char* key)
{
    if (!command.is_object() || !command.contains(key))
        return {};
    const Json& value = command.at(key);
    if (value.is_string())
        return JsonText::qt(value.get<std::string>());
    // A page may send an id as 3 or "3"; both come out as the text "3".
    if (value.is_number())
        return JsonText::qt(value.dump());
    // Null, booleans, arrays and objects count as no text.
    return {};
}

bool ShellCommands::truth(const Json& command, const char* key)
{
    if (!command.is_object() || !command.contains(key))
        return false;
    const Json& value = command.at(key);
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    // Exact case: the texts "True" and "1" are false, though the number 1 is true.
    return value.is_string() && value.get<std::string>() == "true";
}
