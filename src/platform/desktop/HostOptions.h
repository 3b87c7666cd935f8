#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop host's command line. The app itself has no settings screen.
class HostOptions {
public:
    QString install;   // default: "bundle" beside the binary, else "tarvel-app/bundle" in the data directories
    QString storage;   // default: the platform's app data folder
    QString documents; // shared documents (Music/, Ringtones/); default: the user's documents folder
    QString settings;  // default: "settings.json" in the install folder
    QString appId;
    QString appVersion;
    bool headless = false;
    bool answerYes = true;
    double runForSeconds = -1; // < 0: until the window closes
    QString screenshot;
    QString screenshotDir; // launch.png, advertisement.png and start-tab.png as start-up goes on
    QString notification; // a notification payload, as if tapped at start
    QSize windowSize{360, 640}; // logical pixels; 800 × 1280 stands for a tablet
    QString script; // steps run on the real window (ScriptSteps)
    QStringList log;      // categories whose debug output is on: "package", "js", ... (HostLog)
    // Text asked for instead of a run (--help; --version, with the name, version and id of the
    // game's build in the install folder): printed on stdout, then exit 0.
    QString reply;

    // Whether the host reports its dialogs and events on stdout.
    bool reportsLines() const { return headless || !script.isEmpty(); }

    // arguments without the program name; error says what is wrong.
    static std::optional<HostOptions> parse(const QStringList& arguments, const QString& binaryFolder, QString& error);
    // "tarvel-app 1.0.0 (build ...)": the program's name, version and the source it was built from.
    static QString versionText();
};
