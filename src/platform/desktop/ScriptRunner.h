#pragma once

#include "core/Json.h"
#include "platform/Scheduler.h"
#include "platform/desktop/ScriptSteps.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>

#include <deque>
#include <vector>

class QQuickItem;
class QQuickWindow;

// Runs a script's steps in order on the real window, as a person would: taps go to what is
// drawn on top, as mouse presses and releases on the window. Each step ends with a line
// {"event": "scriptStep", "index", "ok"[, "why"]}; a failed step ends the app with
// FAILED_EXIT, the last one (when endAfterLast) with 0.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int FAILED_EXIT = 3;
    static constexpr int POLL_MS = 50;
    static constexpr int PRESS_MS = 60; // how long a tap holds

    ScriptRunner(QQuickWindow* window, std::vector<ScriptStep> steps, bool endAfterLast);
    ~ScriptRunner() override;

    void start();
    bool finished() const { return index_ >= steps_.size(); }
    // Ends the run in the middle of a step (the run's time is up): that step fails.
    void abort(const QString& why);

    // The page's answer to a script run by tapPage or typePage.
    Q_INVOKABLE void pageAnswer(const QJSValue& answer);

private:
    const ScriptStep& step() const { return steps_[index_]; }
    void begin();
    void pass();
    void fail(const QString& why);
    void endStep(bool ok, const QString& why);
    void observe(const Json& line);
    bool matchWaiting();
    void poll(int ms = POLL_MS);

    void tapItem();
    void tapPoint(QPointF point, QQuickItem* target);
    void askPage();
    void pageTap(const QJSValue& answer);
    void screenshot();
    void resize();

    QQuickItem* webView() const;
    void sendMouse(int type, QPointF point);
    void pressKey();

    QQuickWindow* window_;
    std::vector<ScriptStep> steps_;
    bool endAfterLast_;
    size_t index_ = 0;
    bool running_ = false;        // a step is under way
    quint64 attempt_ = 0;         // tells answers of an earlier step or attempt apart
    std::deque<Json> unseen_;     // lines printed since the last action or match
    Scheduler::TimerId deadline_ = 0;
    Scheduler::TimerId pollTimer_ = 0;
    QString lastWhy_;             // why the last attempt of a polling step failed
    quint64 frames_ = 0;          // frames the window has shown
    quint64 seenAtFrame_ = 0;     // the frame count when the item to tap was first found
};
