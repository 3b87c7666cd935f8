/*
 * Turns the command line into a HostOptions value, or into an error text. parse first answers help
 * and version requests, then reads the values, the log categories and finally the defaults,
 * stopping at the first failure. Most text options are described by one table that serves both the
 * help and the reading. An empty field stands for an option not given, which is what applyDefaults
 * goes by.
 */
#include "platform/desktop/HostOptions.h"

#include "platform/desktop/FileAppDescriptor.h"
#include "platform/desktop/HostLog.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace {

const char* const PROGRAM = "tarvel-app";

// Options whose value is taken as it is.
struct TextOption {
    const char* name;
    const char* valueName;
    const char* description;
    // The member of HostOptions that receives the value, which lets one loop fill them all.
    QString HostOptions::*field;
};

// A new row is enough to have an option parsed, listed in the help and stored; a default, if it
// needs one, goes in applyDefaults.
const TextOption TEXT_OPTIONS[] = {
    {"install", "DIR", "The install folder (default: bundle beside the binary, else tarvel-app/bundle in the data "
                       "directories).", &HostOptions::install},
    {"storage", "DIR", "The app's storage (default: the user's app data folder).", &HostOptions::storage},
    {"documents", "DIR", "Shared documents, Music/ and Ringtones/ (default: Tarvel in the user's documents).",
        &HostOptions::documents},
    {"settings", "FILE", "The build settings (default: settings.json in the install folder).", &HostOptions::settings},
    {"app-id", "ID", "The application id, in place of app.json's.", &HostOptions::appId},
    {"app-version", "V", "The app's version, in place of app.json's.", &HostOptions::appVersion},
    {"screenshot", "FILE", "A PNG of the window once start-up is complete.", &HostOptions::screenshot},
    {"screenshot-dir", "DIR", "launch.png, advertisement.png and start-tab.png, as start-up goes on.",
        &HostOptions::screenshotDir},
    {"notification", "JSON", "A notification payload, as if tapped at start.", &HostOptions::notification},
    {"script", "FILE", "Steps run on the window as a person would (a JSON array; see the README).",
        &HostOptions::script},
};

const QCommandLineOption HELP({"h", "help"}, "Shows these options.");
const QCommandLineOption VERSION({"v", "version"},
    "Shows the program's name, version and build, and the game's build it runs.");
const QCommandLineOption HEADLESS("headless", "No window: dialogs and events as JSON lines on stdout.");
const QCommandLineOption ANSWER("answer", "How a headless run answers questions (default: yes).", "yes|no");
const QCommandLineOption RUN_FOR("run-for", "Ends the app after this many seconds.", "SECONDS");
const QCommandLineOption WINDOW_SIZE("window-size", "The window's size (default: 360x640; 800x1280 a tablet).", "WxH");
const QCommandLineOption LOG("log",
    "Debug output of these categories, by commas: startup, package, data, content, downloads, bridge, accounts, "
    "push, magazines, js (the pages' console), qt (Qt's own start-up messages) or all.",
    "CATEGORIES");

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription("The Tarvel companion app's desktop host.");
    parser.addOptions({HELP, VERSION, HEADLESS, ANSWER, RUN_FOR, WINDOW_SIZE, LOG});
    for (const TextOption& t : TEXT_OPTIONS)
        parser.addOption(QCommandLineOption(t.name, t.description, t.valueName));
}

QString helpText(const QCommandLineParser& parser)
{
    // Qt names the program after the running application object, and there is none yet.
    const QString text = parser.helpText();
    // Replaces the first line of Qt's text with our own usage line and keeps everything from the
    // first line break on.
    return QStringLiteral("Usage: %1 [options]").arg(PROGRAM) + text.mid(text.indexOf('\n'));
}

// "WxH", each a whole number from 1 to 10000.
bool readSize(const QString& value, QSize& out, QString& error)
{
    // "360x640" splits into two parts. "360" or "360x640x2" does not, so both flags stay false and
    // the value is refused below.
    const QStringList parts = value.split('x');
    bool wOk = false, hOk = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&wOk) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&hOk) : 0;
    if (!wOk || !hOk || w < 1 || h < 1 || w > 10000 || h > 10000) {
        error = "--window-size takes WIDTHxHEIGHT, e.g. 360x640";
        return false;
    }
    // Written once everything has passed, so a bad value leaves the caller's size as it was.
    out = QSize(w, h);
    return true;
}

// A value that is the next option means that the value was left out.
bool readValues(const QCommandLineParser& parser, HostOptions& o, QString& error)
{
    for (const TextOption& t : TEXT_OPTIONS) {
        const QString value = parser.value(t.name);
        // Qt takes the word after an option as its value whatever it looks like: "--storage
        // --headless" would otherwise make "--headless" the storage folder.
        if (value.startsWith("--")) {
            error = QStringLiteral("--%1 needs a value").arg(t.name);
            return false;
        }
        // An option that was not given yields an empty text here.
        o.*t.field = value;
    }
    // Without the option, the field keeps the default that HostOptions gives it.
    if (parser.isSet(ANSWER)) {
        const QString answer = parser.value(ANSWER);
        if (answer != "yes" && answer != "no") {
            error = "--answer takes yes or no";
            return false;
        }
        o.answerYes = answer == "yes";
    }
    if (parser.isSet(RUN_FOR)) {
        bool ok = false;
        o.runForSeconds = parser.value(RUN_FOR).toDouble(&ok);
        // Fractions such as 1.5 are accepted, and so is 0; negative numbers and other text are
        // not.
        if (!ok || o.runForSeconds < 0) {
            error = "--run-for takes a number of seconds";
            return false;
        }
    }
    if (parser.isSet(WINDOW_SIZE) && !readSize(parser.value(WINDOW_SIZE), o.windowSize, error))
        return false;
    o.headless = parser.isSet(HEADLESS);
    // A script taps the window's own dialogs, which a headless run never draws.
    if (o.headless && !o.script.isEmpty()) {
        error = "--script runs the window and cannot be combined with --headless";
        return false;
    }
    return true;
}

bool readLog(const QCommandLineParser& parser, HostOptions& o, QString& error)
{
    // The option may be repeated and each value may be a list: "--log push,js --log data" collects
    // push, js and data, in that order.
    for (const QString& value : parser.values(LOG)) {
        for (const QString& name : value.split(',', Qt::SkipEmptyParts)) {
            // Stored in the short form, which is what HostLog::install compares against.
            const QString known = HostLog::normalized(name.trimmed());
            if (known.isEmpty()) {
                error = QStringLiteral("--log: unknown category %1 (known: %2)").arg(name.trimmed(), HostLog::knownNames());
                return false;
            }
            o.log << known;
        }
    }
    return true;
}

// Beside the binary in a build tree; installed, in the data directories (share/tarvel-app/bundle).
bool findInstall(HostOptions& o, const QString& binaryFolder, QString& error)
{
    const QString beside = binaryFolder + "/bundle";
    // A bundle folder beside the binary wins over an installed one. locate gives an empty text
    // when no data directory has the folder, and that is the failure tested next.
    o.install = QDir(beside).exists() ? beside
                                      : QStandardPaths::locate(QStandardPaths::GenericDataLocation, "tarvel-app/bundle",
                                          QStandardPaths::LocateDirectory);
    if (o.install.isEmpty())
        error = QStringLiteral("no install folder: neither %1 nor tarvel-app/bundle in %2").arg(beside,
            QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).join(':'));
    return !o.install.isEmpty();
}

// Fills in whatever is still empty. The install folder has to be settled first, because the
// default settings path is built from it.
bool applyDefaults(HostOptions& o, const QString& binaryFolder, QString& error)
{
    if (o.install.isEmpty() && !findInstall(o, binaryFolder, error))
        return false;
    if (o.storage.isEmpty())
        o.storage = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (o.documents.isEmpty())
        o.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Tarvel";
    if (o.settings.isEmpty())
        o.settings = o.install + "/settings.json";
    // Needed for a folder named on the command line, which has not been looked for until now.
    if (!QDir(o.install).exists()) {
        error = "install folder " + o.install + " does not exist";
        return false;
    }
    return true;
}

// The program, and the game's build it would run: the descriptor of the install folder that the
// same options would use, when there is one to read.
QString versionReply(const QCommandLineParser& parser, const QString& binaryFolder)
{
    // The program's own line is returned whatever happens next. Errors from the later steps stay
    // in the local variable, so a version request succeeds without an install folder.
    QString text = HostOptions::versionText() + "\n";
    HostOptions o;
    QString error;
    if (!readValues(parser, o, error) || !applyDefaults(o, binaryFolder, error))
        return text;
    FileAppDescriptor game = FileAppDescriptor::fromFile(o.install + "/app.json", error);
    // The overrides apply here too, so the reply shows the id and version that a run with the same
    // options would use.
    game.override(o.appId, o.appVersion);
    // Adds a line such as "Game 1.2.3 (com.example.game)", provided that the file was read without
    // error and there is an id.
    if (error.isEmpty() && !game.id().isEmpty())
        text += QStringLiteral("%1 %2 (%3)\n").arg(game.name(), game.version(), game.id());
    return text;
}

}

QString HostOptions::versionText()
{
    return QStringLiteral("%1 %2 (build %3)").arg(PROGRAM, TARVEL_VERSION, TARVEL_BUILD);
}

// Expects the arguments without the program's name. On failure the result is empty and error says
// why. A result whose reply is set answers a help or version request and has no defaults filled
// in, so the caller has to look at reply before using the other fields.
std::optional<HostOptions> HostOptions::parse(const QStringList& args, const QString& binaryFolder, QString& error)
{
    QCommandLineParser parser;
    describe(parser);
    // The parser skips the first entry as the program's name, so one is put in front; otherwise
    // the first real argument would be lost.
    if (!parser.parse(QStringList{PROGRAM} + args)) {
        error = parser.errorText();
        return std::nullopt;
    }
    HostOptions o;
    // Comes before the remaining checks, so a stray argument or a bad value does not hide the
    // help. If both are asked for, help wins.
    if (parser.isSet(HELP) || parser.isSet(VERSION)) {
        o.reply = parser.isSet(HELP) ? helpText(parser) : versionReply(parser, binaryFolder);
        return o;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "unexpected argument " + parser.positionalArguments().first();
        return std::nullopt;
    }
    // The order matters: the defaults fill just the fields that readValues left empty, and
    // stopping at the first failure keeps its message in error.
    if (!readValues(parser, o, error) || !readLog(parser, o, error) || !applyDefaults(o, binaryFolder, error))
        return std::nullopt;
    return o;
}
