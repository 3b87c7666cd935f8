/*
 * Turns a failed load into an alert and acts on the button that closes it. report keeps the
 * address and shows the alert; onClosed picks its own alert out by id and reads that address back
 * for the retry. Both ask the host for its web view afresh, since the page may change while the
 * alert is open.
 */
#include "bridge/PageLoadError.h"

#include "bridge/WebViewManager.h"
#include "core/AppContext.h"
#include "core/ConnectionManager.h"
#include "core/DialogCodes.h"
#include "core/LanguageManager.h"
#include "platform/Dialogs.h"
#include "platform/NativeWebView.h"

PageLoadError& PageLoadError::instance() { return AppContext::current().get<PageLoadError>(); }

QString PageLoadError::describe(int code)
{
    // 404 gives "404", while -6 and 600 give "error -6" and "error 600".
    return code >= 100 && code < 600 ? QString::number(code) : QString("error %1").arg(code);
}

void PageLoadError::report(const QString& address, int code)
{
    auto& connection = ConnectionManager::instance();
    if (code == NativeWebView::OFFLINE || !connection.online()) {
        connection.alert();
        return;
    }
    // The beacon may not have noticed a connection that went just now: it looks again.
    connection.check();
    failed_ = address;
    // Connected once only: a connection per report would make one button press act several times.
    if (!listening_) {
        listening_ = true;
        connect(&Dialogs::instance(), &Dialogs::alertClosed, this, &PageLoadError::onClosed);
    }
    NativeWebView* web = WebViewManager::instance().web();
    const QString away = web && web->canGoBack() ? LanguageManager::key("back") : LanguageManager::key("close");
    QString message = LanguageManager::key("pageErrorMessage");
    message.replace("XXX", describe(code));
    // onClosed relies on this button order: 0 leaves, 1 retries.
    Dialogs::instance().showAlert({DialogCodes::PAGE_ERROR, LanguageManager::key("pageErrorTitle"), message,
        {away, LanguageManager::key("retryPage")}, false});
}

void PageLoadError::onClosed(int id, int button)
{
    if (id != DialogCodes::PAGE_ERROR)
        return;
    auto& host = WebViewManager::instance();
    NativeWebView* web = host.web();
    if (!web)
        return;
    if (button == 1 && !failed_.isEmpty())
        web->load(failed_);
    else if (button == 0 && web->canGoBack())
        host.back();
}
