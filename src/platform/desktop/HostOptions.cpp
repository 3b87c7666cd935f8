#include "platform/desktop/HostOptions.h"

#include <QDir>
#include <QStandardPaths>

namespace {

bool takeValue(const QStringList& args, int& i, QString& out, QString& error)
{
    if (i + 1 >= args.size() || args[i + 1].startsWith("--")) {
        error = args[i] + " needs a value";
        return false;
    }
    out = args[++i];
    return true;
}

// "WxH", each a whole number from 1 to 10000.
bool takeSize(const QString& value, QSize& out, QString& error)
{
    const QStringList parts = value.split('x');
    bool wOk = false, hOk = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&wOk) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&hOk) : 0;
    if (!wOk || !hOk || w < 1 || h < 1 || w > 10000 || h > 10000) {
        error = "--window-size takes WIDTHxHEIGHT, e.g. 360x640";
        return false;
    }
    out = QSize(w, h);
    return true;
}

}

QString HostOptions::usage()
{
    return "usage: tarvel-app [--install DIR] [--storage DIR] [--documents DIR] [--settings FILE] "
           "[--app-id ID] [--app-version V] [--headless] [--answer yes|no] [--run-for SECONDS] "
           "[--screenshot FILE] [--screenshot-dir DIR] [--notification JSON] [--window-size WxH] "
           "[--script FILE]";
}

std::optional<HostOptions> HostOptions::parse(const QStringList& args, const QString& binaryFolder, QString& error)
{
    HostOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        bool ok = true;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--install") {
            ok = takeValue(args, i, o.install, error);
        } else if (a == "--storage") {
            ok = takeValue(args, i, o.storage, error);
        } else if (a == "--documents") {
            ok = takeValue(args, i, o.documents, error);
        } else if (a == "--settings") {
            ok = takeValue(args, i, o.settings, error);
        } else if (a == "--app-id") {
            ok = takeValue(args, i, o.appId, error);
        } else if (a == "--app-version") {
            ok = takeValue(args, i, o.appVersion, error);
        } else if (a == "--screenshot") {
            ok = takeValue(args, i, o.screenshot, error);
        } else if (a == "--screenshot-dir") {
            ok = takeValue(args, i, o.screenshotDir, error);
        } else if (a == "--notification") {
            ok = takeValue(args, i, o.notification, error);
        } else if (a == "--script") {
            ok = takeValue(args, i, o.script, error);
        } else if (a == "--answer") {
            ok = takeValue(args, i, value, error);
            if (ok && value != "yes" && value != "no") {
                error = "--answer takes yes or no";
                ok = false;
            }
            o.answerYes = value == "yes";
        } else if (a == "--run-for") {
            ok = takeValue(args, i, value, error);
            if (ok) {
                o.runForSeconds = value.toDouble(&ok);
                if (!ok || o.runForSeconds < 0) {
                    error = "--run-for takes a number of seconds";
                    ok = false;
                }
            }
        } else if (a == "--window-size") {
            ok = takeValue(args, i, value, error) && takeSize(value, o.windowSize, error);
        } else {
            error = "unknown option " + a;
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    // A script taps the window's own dialogs, which a headless run never draws.
    if (o.headless && !o.script.isEmpty()) {
        error = "--script runs the window and cannot be combined with --headless";
        return std::nullopt;
    }
    if (o.install.isEmpty())
        o.install = binaryFolder + "/bundle";
    if (o.storage.isEmpty())
        o.storage = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (o.documents.isEmpty())
        o.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Tarvel";
    if (o.settings.isEmpty())
        o.settings = o.install + "/settings.json";
    if (!QDir(o.install).exists()) {
        error = "install folder " + o.install + " does not exist";
        return std::nullopt;
    }
    return o;
}
