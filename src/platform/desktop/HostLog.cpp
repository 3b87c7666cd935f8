/*
 * Turns the category names asked for into Qt logging rules and filters known start-up messages.
 * Names should pass through normalized first, since the rules compare short forms. Asking for "qt"
 * or "all" leaves Qt's message handler and the Chromium flags alone; otherwise a filter is put in
 * front of the handler that was there before.
 */
#include "platform/desktop/HostLog.h"

#include "core/Log.h"

#include <QLoggingCategory>

namespace {

const QStringList EXTRA = {"js", "qt", "all"};

// What Qt and Qt WebEngine print on every start, and nothing a studio can act on.
const char* const QT_NOISE[] = {
    "is neither a QObject, nor default- and copy-constructible",
    "Sandboxing disabled by user.",
    "No suitable graphics backend found",
    "QStandardPaths: XDG_RUNTIME_DIR not set",
};

// The handler that was in place before the filter, to which the remaining messages are passed on.
QtMessageHandler qtHandler = nullptr;

bool isNoise(const QMessageLogContext& context, const QString& message)
{
    // Messages logged under a named category are kept even if their text matches one of the
    // pieces.
    if (qstrcmp(context.category, "default") != 0)
        return false;
    for (const char* piece : QT_NOISE)
        if (message.contains(QLatin1String(piece)))
            return true;
    return false;
}

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!isNoise(context, message))
        qtHandler(type, context, message);
}

// Asking for "push" alone gives "js=false", "qt.webenginecontext=false", "tarvel.push.debug=true"
// and "tarvel.push.info=true", one rule a line.
QString rules(const QStringList& asked)
{
    const bool all = asked.contains("all");
    // A rule without a message type covers every type; "tarvel.*" every subsystem.
    QStringList lines;
    if (!all && !asked.contains("js"))
        lines << "js=false";
    if (!all && !asked.contains("qt"))
        lines << "qt.webenginecontext=false";
    // Names that are not subsystems add no lines here; asking for "js" or "qt" works by leaving
    // out the rules above.
    for (const QString& name : all ? QStringList{"*"} : asked)
        if (name == "*" || Log::subsystems().contains(name))
            lines << "tarvel." + name + ".debug=true" << "tarvel." + name + ".info=true";
    return lines.join('\n');
}

}

QString HostLog::normalized(const QString& name)
{
    // Seven is the length of "tarvel.". The names in EXTRA match only when written without that
    // prefix.
    const QString shortName = name.startsWith("tarvel.") ? name.mid(7) : name;
    if (Log::subsystems().contains(shortName) || (shortName == name && EXTRA.contains(name)))
        return shortName;
    return {};
}

QString HostLog::knownNames() { return (Log::subsystems() + EXTRA).join(", "); }

void HostLog::install(const QStringList& asked)
{
    QLoggingCategory::setFilterRules(rules(asked));
    if (asked.contains("qt") || asked.contains("all"))
        return;
    // Flags already set in the environment are left as they are.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3"); // Chromium's own errors, fatal ones only
    // To be done once per process: a second call would store quietHandler as its own successor,
    // and it would then call itself without end.
    qtHandler = qInstallMessageHandler(quietHandler);
}
