#pragma once

#include "core/Json.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

class DemoServerProcess;

// The real tarvel-app --headless against a demo server, on a copy of the bundle whose pages are
// the driver page: whatever view it shows, it sends the app-call that the test hands it through
// send(), once. It answers "requestTopicStates" by a toast "topicStates " + the text it was given
// (or "notAuthed"). The app's stdout is read line by line; its stderr is kept and passed on.
class DrivenApp {
public:
    // entryPage: the install folder's "index.html" instead of the driver page, for pages that
    // act by themselves (send() is then of no use).
    DrivenApp(const DemoServerProcess& server, const QStringList& extra = {}, const QByteArray& entryPage = {});
    ~DrivenApp();

    // Hands the page an app-call and waits until the page has taken it.
    bool send(const Json& command, int timeoutMs = 30000);
    // The first line from the cursor on for which match holds; the cursor moves past it.
    std::optional<Json> next(const std::function<bool(const Json&)>& match, int timeoutMs = 30000);
    // Reads output until done() holds; false when the app ends first or after timeoutMs.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000);

    QString storage() const { return folder_.path() + "/storage"; }
    QString documents() const { return folder_.path() + "/documents"; }
    const QByteArray& output() const { return output_; } // all stdout so far
    const QByteArray& errors() const { return errors_; } // all stderr so far
    std::vector<Json> lines;

    static bool isAlert(const Json& line, const std::string& title);
    static bool isToast(const Json& line, const std::string& message);
    // A pageLoaded line of the app's view address: the view and data in its query, else nothing.
    static std::optional<Json> viewOf(const Json& line);

private:
    void read();

    QTemporaryDir folder_;
    QProcess process_;
    QByteArray output_;
    QByteArray errors_;
    QByteArray pending_;
    size_t cursor_ = 0;
    int sent_ = 0;
};
