#pragma once

#include "AppStorage.h"

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One run of the real tarvel-app --script on the offscreen platform: the window as a person
// sees it, driven by the steps, with the JSON lines it printed.
class WindowScript {
public:
    static constexpr int LIMIT_MS = 240000; // a deadline for a hung run, not a delay

    struct Outcome {
        int exitCode = -1; // negative: it crashed or never ended
        std::vector<Json> lines;
        QByteArray errors; // stderr
        // The first failed step's line, or the end of the run when no step reported failure.
        std::string failure() const;
        // The lines from the end of step `from` to the end of step `to` (-1: from the start).
        std::vector<Json> between(int from, int to) const;
        void save(const QString& file) const; // the lines and stderr, kept beside the pictures
    };

    // A folder under the build directory for the pictures of one test, kept after the run.
    static QString screenshotFolder(const QString& test);

    // onLine sees every line as it comes (to act on the server while the window runs).
    static Outcome run(const AppStorage& storage, const Json& steps, const QStringList& extra = {},
        const std::function<void(const Json&)>& onLine = {});
};

// Builds a script step by step; each adder returns the new step's index.
class Steps {
public:
    int add(Json step);
    int waitFor(Json pattern, double timeoutSeconds = 0);
    int tapText(const std::string& text) { return add({{"tap", {{"text", text}}}}); }
    int tapTab(int tab) { return add({{"tap", {{"tab", tab}}}}); }
    int tapButton(const std::string& button) { return add({{"tap", {{"button", button}}}}); }
    int tapPage(const std::string& selector, double timeoutSeconds = 0);
    int typePage(const std::string& selector, const std::string& text);
    int sleep(int ms) { return add({{"sleep", ms}}); }
    int screenshot(const QString& file) { return add({{"screenshot", JsonText::utf8(file)}}); }
    const Json& json() const { return steps_; }

private:
    Json steps_ = Json::array();
};
