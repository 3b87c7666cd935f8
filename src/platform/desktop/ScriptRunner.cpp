/*
 * Works through a list of steps one at a time, sending mouse and key events to a Quick window and
 * watching the lines the app prints. begin starts the step at index_; its outcome goes through
 * endStep, which writes the result and schedules begin again. A step that cannot finish yet keeps
 * its reason in lastWhy_ and is tried again by poll until the deadline fails it. Queued checks,
 * retries and page answers carry the attempt_ they were made under, and a stale one is dropped.
 */
#include "platform/desktop/ScriptRunner.h"

#include "platform/desktop/ItemFinder.h"
#include "platform/desktop/StdoutLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Past this many kept lines, observe drops the oldest.
constexpr size_t MAX_UNSEEN = 10000;
constexpr int PAGE_RETRY_MS = 1000; // ask the page again when it has not answered

// line holds every member of pattern with its value (objects compared member by member).
bool holds(const Json& line, const Json& pattern)
{
    // Anything but an object has to be equal as a whole, arrays included. The pattern {"a": {"b":
    // 1}} holds for {"a": {"b": 1, "c": 2}}, but [1] does not hold for [1, 2].
    if (!pattern.is_object())
        return line == pattern;
    if (!line.is_object())
        return false;
    for (const auto& [key, value] : pattern.items())
        if (!line.contains(key) || !holds(line[key], value))
            return false;
    return true;
}

QString seconds(int ms) { return QString::number(ms / 1000.0) + " s"; }

// A JSON string literal also serves as a JavaScript one, so quotes and backslashes in the text
// cannot break the script it is put into.
QString jsText(const QString& text)
{
    return QString::fromUtf8(JsonText::dump(JsonText::utf8(text)));
}

// Finds the first element matching the selector that shows at its own centre, scrolled into
// view, and types into it or reports its centre in CSS pixels.
QString pageScript(const QString& selector, const QString* typed, quint64 token)
{
    // One arg call fills in all three values, so a %2 inside the selector stays as it is. The
    // token comes back with the answer, and pageAnswer compares it with attempt_.
    return QString(R"JS((function (selector, typed, token) {
  var list;
  try { list = document.querySelectorAll(selector); } catch (e) { return {token: token, error: String(e)}; }
  function shows(el) {
    var r = el.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    if (r.bottom < 0 || r.right < 0 || r.top > innerHeight || r.left > innerWidth) {
      el.scrollIntoView({block: "center", inline: "center"});
      r = el.getBoundingClientRect();
    }
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    var top = document.elementFromPoint(x, y);
    return top && (top === el || el.contains(top)) ? {x: x, y: y} : null;
  }
  for (var i = 0; i < list.length; ++i) {
    var at = shows(list[i]);
    if (!at) continue;
    if (typed !== null) {
      var el = list[i];
      el.focus();
      if (el.select) el.select();
      if (!document.execCommand("insertText", false, typed)) {
        el.value = typed;
        el.dispatchEvent(new Event("input", {bubbles: true}));
      }
      el.dispatchEvent(new Event("change", {bubbles: true}));
    }
    return {token: token, found: true, x: at.x, y: at.y};
  }
  return {token: token, found: false, count: list.length};
})(%1, %2, %3))JS")
        .arg(jsText(selector), typed ? jsText(*typed) : QString("null"), QString::number(token));
}

QQuickItem* itemOf(QObject* grabber)
{
    if (auto* item = qobject_cast<QQuickItem*>(grabber))
        return item;
    return grabber ? qobject_cast<QQuickItem*>(grabber->parent()) : nullptr; // a pointer handler
}

// Milliseconds since the first call, which starts the clock; press and release carry these times,
// so the length of a tap can be told from them.
ulong timestamp()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return ulong(clock.elapsed());
}

}

ScriptRunner::ScriptRunner(QQuickWindow* window, std::vector<ScriptStep> steps, bool endAfterLast)
    : window_(window), steps_(std::move(steps)), endAfterLast_(endAfterLast)
{
    // askPage hands this object to the QML engine, which would otherwise own an object without a
    // parent and could delete it when collecting garbage.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    StdoutLine::setListener([this](const Json& line) { observe(line); });
    connect(window_, &QQuickWindow::frameSwapped, this, [this] { ++frames_; });
}

ScriptRunner::~ScriptRunner()
{
    // The listener captures this, so it has to be taken off before the runner is gone.
    StdoutLine::setListener({});
    Scheduler::instance().cancel(deadline_);
    Scheduler::instance().cancel(pollTimer_);
}

void ScriptRunner::start()
{
    Scheduler::instance().after(0, [this] { begin(); });
}

void ScriptRunner::begin()
{
    // An empty script comes here at once and ends the app with 0 as well, when endAfterLast_ is
    // set.
    if (finished()) {
        if (endAfterLast_)
            QCoreApplication::exit(0);
        return;
    }
    running_ = true;
    ++attempt_;
    lastWhy_.clear();
    seenAtFrame_ = 0;
    const ScriptStep& s = step();
    // A limit of 0 means no deadline.
    if (s.timeoutMs > 0) {
        deadline_ = Scheduler::instance().after(s.timeoutMs, [this] {
            deadline_ = 0;
            // A wait has no failed attempts that would fill lastWhy_, so its message names the
            // pattern instead.
            if (step().kind == ScriptStep::Kind::WaitFor)
                fail("timed out after " + seconds(step().timeoutMs) + " waiting for "
                     + QString::fromUtf8(JsonText::dump(step().pattern)));
            else
                fail("timed out after " + seconds(step().timeoutMs) + (lastWhy_.isEmpty() ? "" : ": " + lastWhy_));
        });
    }
    // A wait after an action waits for what the action brought about.
    if (s.kind != ScriptStep::Kind::WaitFor && s.kind != ScriptStep::Kind::Sleep && s.kind != ScriptStep::Kind::Screenshot)
        unseen_.clear();
    switch (s.kind) {
    // A line printed before this step began can satisfy it at once. If none does, observe checks
    // again as new lines come in.
    case ScriptStep::Kind::WaitFor:
        if (matchWaiting())
            pass();
        break;
    case ScriptStep::Kind::Sleep:
        // Kept in pollTimer_ so that endStep cancels the sleep when the run is aborted.
        pollTimer_ = Scheduler::instance().after(s.sleepMs, [this] {
            pollTimer_ = 0;
            pass();
        });
        break;
    case ScriptStep::Kind::Tap:
        if (s.target == ScriptStep::Target::Point)
            tapPoint(s.point, nullptr);
        else
            tapItem();
        break;
    case ScriptStep::Kind::TapPage:
    case ScriptStep::Kind::TypePage: askPage(); break;
    case ScriptStep::Kind::Screenshot: screenshot(); break;
    case ScriptStep::Kind::Resize:
        // The window system may apply the new size later or not at all, so resize() compares the
        // sizes and polls until they agree.
        window_->resize(s.size);
        resize();
        break;
    case ScriptStep::Kind::Key: pressKey(); break;
    }
}

void ScriptRunner::pass() { endStep(true, {}); }

void ScriptRunner::fail(const QString& why) { endStep(false, why); }

// Ends a step for good or ill. It does nothing when no step is under way, so a second outcome for
// the same step cannot skip the next one. Raising attempt_ and cancelling the timers keeps
// callbacks of this step from acting on the following one.
void ScriptRunner::endStep(bool ok, const QString& why)
{
    if (!running_)
        return;
    running_ = false;
    ++attempt_;
    Scheduler::instance().cancel(deadline_);
    Scheduler::instance().cancel(pollTimer_);
    deadline_ = pollTimer_ = 0;
    Json line{{"event", "scriptStep"}, {"index", index_}, {"ok", ok}};
    if (!ok)
        line["why"] = JsonText::utf8(why);
    StdoutLine::write(line);
    if (!ok) {
        // Moves past the end so that finished() holds: a later abort is ignored and no further
        // step begins.
        index_ = steps_.size();
        QCoreApplication::exit(FAILED_EXIT);
        return;
    }
    ++index_;
    // Goes through the scheduler rather than a direct call, so a run of steps that pass at once
    // does not nest ever deeper.
    Scheduler::instance().after(0, [this] { begin(); });
}

void ScriptRunner::abort(const QString& why)
{
    if (finished())
        return;
    // The time may run out between two steps, when running_ is false and endStep would return
    // early. Setting it charges the failure to the step that was about to begin.
    running_ = true;
    fail(why);
}

void ScriptRunner::observe(const Json& line)
{
    // Kept even when no wait is under way, since a later waitFor may ask for a line that came
    // during the action before it.
    unseen_.push_back(line);
    if (unseen_.size() > MAX_UNSEEN)
        unseen_.pop_front();
    // Checked outside the writer's call, which may be deep inside the app.
    if (running_ && step().kind == ScriptStep::Kind::WaitFor)
        QMetaObject::invokeMethod(this, [this, attempt = attempt_] {
            // By the time this runs the step may have ended, or an earlier queued check may have
            // passed it; the attempt number shows that.
            if (attempt == attempt_ && matchWaiting())
                pass();
        }, Qt::QueuedConnection);
}

// A match uses up the matching line and those before it, so waits follow the order of printing.
// With A, B, C kept and a pattern matching B, only C is left, and a following wait for A needs a
// new A.
bool ScriptRunner::matchWaiting()
{
    for (auto it = unseen_.begin(); it != unseen_.end(); ++it) {
        if (holds(*it, step().pattern)) {
            unseen_.erase(unseen_.begin(), it + 1);
            return true;
        }
    }
    return false;
}

// Tries the current step again after ms. Tap looks for its item anew, Resize compares sizes, and
// the two page steps ask the page again.
void ScriptRunner::poll(int ms)
{
    pollTimer_ = Scheduler::instance().after(ms, [this, attempt = attempt_] {
        pollTimer_ = 0;
        if (attempt != attempt_)
            return;
        if (step().kind == ScriptStep::Kind::Tap)
            tapItem();
        else if (step().kind == ScriptStep::Kind::Resize)
            resize();
        else
            askPage();
    });
}

void ScriptRunner::tapItem()
{
    const ScriptStep& s = step();
    const ItemFinder finder(window_);
    const ItemFinder::Found found = s.target == ScriptStep::Target::Text ? finder.byText(s.text)
                                    : s.target == ScriptStep::Target::Tab
                                        ? finder.byObjectName("tab:" + QString::number(s.tab))
                                        : finder.byObjectName("button:" + s.button);
    if (!found.item) {
        lastWhy_ = found.why;
        // An item that vanishes and returns has to be drawn anew before it is tapped.
        seenAtFrame_ = 0;
        poll();
        return;
    }
    // Tapped only once a frame has shown it: a layout (a row, a column) places its items when
    // the next frame is prepared, and a person taps what is drawn.
    if (seenAtFrame_ == 0 || frames_ <= seenAtFrame_) {
        // Found at frame count 10, the item gets 11 here and is tapped once frames_ reaches 12, so
        // the first frame after the find is not enough. The added 1 also keeps the value apart
        // from 0, which means not found yet.
        if (seenAtFrame_ == 0)
            seenAtFrame_ = frames_ + 1;
        lastWhy_ = ItemFinder::name(found.item) + " was never drawn";
        // An idle window draws nothing, and without this request the frame count could stand still
        // until the deadline.
        window_->update();
        poll(POLL_MS / 5);
        return;
    }
    tapPoint(found.centre, found.item);
}

// Presses at the point, checks who took the press, and releases after PRESS_MS. A null target
// leaves out the check, as for a tap on bare coordinates or on a page.
void ScriptRunner::tapPoint(QPointF point, QQuickItem* target)
{
    // Fails at once instead of polling, because the point is already settled.
    if (!QRectF(QPointF(0, 0), window_->size()).contains(point)) {
        fail(QString("%1,%2 lies outside the window").arg(point.x()).arg(point.y()));
        return;
    }
    // Moves the pointer there first, so that items reacting to hover see it arrive before the
    // press.
    sendMouse(QEvent::MouseMove, point);
    QMouseEvent press(QEvent::MouseButtonPress, point, point, window_->mapToGlobal(point), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(timestamp());
    QCoreApplication::sendEvent(window_, &press);
    if (target) {
        // Once delivered, the press tells who grabbed it. Passive grabbers count too, since a
        // pointer handler may watch a press without taking it exclusively.
        QList<QObject*> grabbers{press.exclusiveGrabber(press.point(0))};
        for (const QPointer<QObject>& passive : press.passiveGrabbers(press.point(0)))
            grabbers.append(passive.data());
        bool reached = false;
        QString takers;
        for (QObject* grabber : grabbers) {
            if (!grabber)
                continue;
            reached = reached || ItemFinder::reaches(itemOf(grabber), target);
            takers += (takers.isEmpty() ? "" : ", ") + ItemFinder::name(itemOf(grabber));
        }
        if (!reached) {
            // Lets go of the button before failing, so the window is not left with a press held
            // down.
            sendMouse(QEvent::MouseButtonRelease, point);
            fail("a tap on " + ItemFinder::name(target) + " at " + QString("%1,%2").arg(point.x()).arg(point.y())
                 + " was taken by " + (takers.isEmpty() ? "nothing" : takers));
            return;
        }
    }
    // The event loop runs while the button is held, so the app can react to the press before the
    // release arrives.
    pollTimer_ = Scheduler::instance().after(PRESS_MS, [this, point, attempt = attempt_] {
        pollTimer_ = 0;
        if (attempt != attempt_)
            return;
        sendMouse(QEvent::MouseButtonRelease, point);
        pass();
    });
}

// Passes without asking whether anything accepted the key. A named key such as Escape carries
// empty text.
void ScriptRunner::pressKey()
{
    // To the window, which hands it to whatever has the keyboard focus, as a keyboard would.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, step().key, Qt::NoModifier, step().text);
        QCoreApplication::sendEvent(window_, &event);
    }
    pass();
}

void ScriptRunner::sendMouse(int type, QPointF point)
{
    const auto t = QEvent::Type(type);
    const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The first button is the one that changed, the second the buttons held after the event; a
    // release therefore names the left button but holds none.
    QMouseEvent event(t, point, point, window_->mapToGlobal(point), button,
        t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(timestamp());
    QCoreApplication::sendEvent(window_, &event);
}

// Picks the visible web view with the largest area, or null when there is none: 400 x 600 wins
// over 800 x 50. On equal areas the earlier child stays.
QQuickItem* ScriptRunner::webView() const
{
    QQuickItem* container = nullptr;
    for (QQuickItem* child : window_->contentItem()->childItems())
        if (child->objectName() == "webViewContainer")
            container = child;
    QQuickItem* best = nullptr;
    for (QQuickItem* view : container ? container->childItems() : QList<QQuickItem*>{}) {
        if (!view->inherits("QQuickWebEngineView") || !view->isVisible() || view->width() < 1 || view->height() < 3)
            continue;
        if (!best || view->width() * view->height() > best->width() * best->height())
            best = view;
    }
    return best;
}

void ScriptRunner::askPage()
{
    QQuickItem* view = webView();
    if (!view) {
        lastWhy_ = "no page on screen";
        poll();
        return;
    }
    const ScriptStep& s = step();
    // Raised before the script is built and before poll captures it. An answer to an earlier
    // script then carries an old token, and pageAnswer drops it.
    ++attempt_;
    const QString script = pageScript(s.selector, s.kind == ScriptStep::Kind::TypePage ? &s.text : nullptr, attempt_);
    QQmlEngine* engine = qmlEngine(view);
    // Wrapping this object gives a JavaScript function value for pageAnswer, which is what
    // runJavaScript takes as its callback.
    const QJSValue callback = engine->newQObject(this).property("pageAnswer");
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    // Stands as the reason should the deadline pass before an answer comes.
    lastWhy_ = "the page did not answer";
    poll(PAGE_RETRY_MS);
}

// Takes the answer only while a step runs and the token is that of the latest script. A selector
// the page rejects fails the step at once, since asking again cannot mend it; an element that is
// missing or covered is looked for again.
void ScriptRunner::pageAnswer(const QJSValue& answer)
{
    if (!running_ || quint64(answer.property("token").toNumber()) != attempt_)
        return;
    // The retry set by askPage would otherwise run the script a second time after this answer.
    Scheduler::instance().cancel(pollTimer_);
    pollTimer_ = 0;
    const QString selector = step().selector;
    if (answer.hasProperty("error")) {
        fail("the selector " + selector + " cannot be used: " + answer.property("error").toString());
        return;
    }
    if (!answer.property("found").toBool()) {
        const int count = answer.property("count").toInt();
        lastWhy_ = count == 0 ? "no element of the page matches " + selector
                              : QString("none of the %1 elements matching %2 shows on the page").arg(count).arg(selector);
        poll();
        return;
    }
    // The script has already typed the text by now, whereas a tap still needs real mouse events on
    // the window.
    if (step().kind == ScriptStep::Kind::TypePage)
        pass();
    else
        pageTap(answer);
}

// Turns the centre the page reported into a window point and taps it, provided nothing of the app
// is drawn over the page there.
void ScriptRunner::pageTap(const QJSValue& answer)
{
    QQuickItem* view = webView();
    if (!view) {
        lastWhy_ = "no page on screen";
        poll();
        return;
    }
    // The page answers in CSS pixels: x 100, y 40 at zoom 1.5 lies at 150, 60 in the view. A zoom
    // that is absent or 0 counts as 1.
    const double zoom = view->property("zoomFactor").toDouble() > 0 ? view->property("zoomFactor").toDouble() : 1.0;
    const QPointF css(answer.property("x").toNumber(), answer.property("y").toNumber());
    const QPointF point = view->mapToScene(css * zoom);
    const ItemFinder finder(window_);
    QQuickItem* top = finder.topmostDrawnAt(point);
    // The page's own check sees only the page. This one finds app items lying above the view, such
    // as a dialog.
    const bool onPage = QRectF(QPointF(0, 0), window_->size()).contains(point) && top
                        && (top == view || view->isAncestorOf(top));
    if (!onPage) {
        lastWhy_ = QString("the element matching %1 at %2,%3 is hidden under %4")
                       .arg(step().selector).arg(point.x()).arg(point.y()).arg(ItemFinder::name(top));
        poll();
        return;
    }
    // No target is given, because the check above has already settled what lies at the point.
    tapPoint(point, nullptr);
}

void ScriptRunner::screenshot()
{
    const QString file = step().file;
    // Creates the missing folders of the path, since saving an image does not.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!window_->grabWindow().save(file, "PNG")) {
        fail("could not write " + file);
        return;
    }
    // Comes before pass(), so the screenshot line precedes the step's own result line.
    StdoutLine::write({{"event", "screenshot"}, {"file", JsonText::utf8(file)}});
    pass();
}

// Called once by begin and then by poll until the window has exactly the size asked for; the
// deadline ends it otherwise.
void ScriptRunner::resize()
{
    if (window_->size() == step().size) {
        pass();
        return;
    }
    lastWhy_ = QString("the window is still %1 x %2").arg(window_->width()).arg(window_->height());
    poll();
}
