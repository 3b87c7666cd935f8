#pragma once

#include "AppStorage.h"

#include "core/Json.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>

#include <vector>

// One run of the real tarvel-app --headless to the end of its --run-for, with what it printed.
class AppRun {
public:
    static constexpr double RUN_SECONDS = 3;

    struct Outcome {
        int exitCode = -1; // negative: it crashed or never ended
        QByteArray output;
        std::vector<Json> lines() const;                     // the JSON lines of stdout
        bool printed(const std::string& dialog, const std::string& title) const; // a dialog line with that title
        QStringList steps() const; // the names of the start-up links, in order
    };

    // meanwhile, when given, runs once the app has started (to act on it while it runs).
    static Outcome toEnd(const AppStorage& storage, double runFor = RUN_SECONDS,
        const std::function<void(const QProcess&)>& meanwhile = {});
    // tarvel-app --headless with these arguments, to its end; errors, when given, takes its stderr.
    static Outcome withArguments(const QStringList& arguments, QByteArray* errors = nullptr);

private:
    static Outcome run(const QStringList& arguments, int timeoutMs, QByteArray* errors,
        const std::function<void(const QProcess&)>& meanwhile);
};
