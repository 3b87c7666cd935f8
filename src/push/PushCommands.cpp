/*
 * Registers the app-call handlers through which a page reads and changes its push topics. Handlers
 * pass their work to PushNotificationService, and answers go back as script run in the web view,
 * with data quoted by singleQuoted.
 */
#include "push/PushCommands.h"

#include "bridge/AppCallCommands.h"
#include "bridge/WebViewManager.h"
#include "push/PushNotificationService.h"

QString PushCommands::singleQuoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    out += '\'';
    for (const QChar c : text) {
        // The text it's becomes 'it\'s'. A backslash is doubled, so JSON's own \" survives the
        // script parser and reaches the page intact.
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // Older script engines end a line at U+2028 and U+2029, which would break the literal.
        case 0x2028: out += "\\u2028"; break;
        case 0x2029: out += "\\u2029"; break;
        default: out += c;
        }
    }
    out += '\'';
    return out;
}

void PushCommands::install(AppCallCommands& commands)
{
    commands.add("requestTopicStates", [](const Json&) {
        PushNotificationService& push = PushNotificationService::instance();
        if (!push.authed()) {
            WebViewManager::instance().runJavaScript("MessageCenterController.instance().notAuthed()");
            return;
        }
        // The page receives the states as a string of JSON, not as an object.
        const QString states = QString::fromUtf8(JsonText::dump(push.getTopicStates()));
        WebViewManager::instance().runJavaScript(
            "MessageCenterController.instance().initialSettings(" + singleQuoted(states) + ")");
    });
    commands.add("updateTopicStates", [](const Json& c) {
        if (c.contains("data"))
            PushNotificationService::instance().updateTopicStates(c["data"]);
    });
    commands.add("openNotificationSettings", [](const Json&) {
        PushNotificationService::instance().openSettings();
        WebViewManager::instance().reloadOnActivation();
    });
}
