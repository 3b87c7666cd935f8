/*
 * Turns the JSON text of a script into a list of checked steps, or into one error message. load
 * reads the file and hands it to parse, which gives each array element to readStep; that finds the
 * step's one kind, lets readKind fill in its values and then settles the time limit. The helpers
 * report through why, and an empty why means success. The first bad step ends the parsing, so a
 * caller gets the whole script or nothing.
 */
#include "platform/desktop/ScriptSteps.h"

#include <QFile>
#include <QKeySequence>
#include <QStringList>

#include <cmath>

namespace {

const QStringList BUTTONS{"back", "home", "submenu", "logo", "skip"};

bool isNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

bool isText(const Json& v) { return v.is_string() && !v.get<std::string>().empty(); }

QString text(const Json& v) { return JsonText::qt(v.get<std::string>()); }

// The step's optional time limit in seconds; false when it is there and not a positive number.
bool readTimeout(const Json& step, int fallbackMs, ScriptStep& out, QString& why)
{
    // Stays in place when the step names no limit; a fallback of 0 leaves the step without a
    // deadline.
    out.timeoutMs = fallbackMs;
    if (!step.contains("timeout"))
        return true;
    const Json& t = step["timeout"];
    // The type is tested first, as reading a double from a string would throw. The upper bound of
    // 3600 seconds keeps the milliseconds, at most 3600000, well within an int.
    if (!isNumber(t) || t.get<double>() <= 0 || t.get<double>() > 3600) {
        why = "timeout must be a number of seconds above 0";
        return false;
    }
    // Seconds become whole milliseconds: 2.5 gives 2500.
    out.timeoutMs = int(std::lround(t.get<double>() * 1000));
    return true;
}

// Accepts exactly one way of naming the target. The size tests refuse extra members, so {"text":
// "OK", "tab": 1} is an error rather than a silent choice between the two.
bool readTap(const Json& tap, ScriptStep& out, QString& why)
{
    if (!tap.is_object()) {
        why = "tap takes an object";
        return false;
    }
    if (tap.size() == 1 && tap.contains("text") && isText(tap["text"])) {
        out.target = ScriptStep::Target::Text;
        out.text = text(tap["text"]);
    } else if (tap.size() == 1 && tap.contains("tab") && JsonText::integer(tap["tab"]).value_or(-1) >= 0) {
        out.target = ScriptStep::Target::Tab;
        // The condition above has already found an integer here, so there is a value to take.
        out.tab = *JsonText::integer(tap["tab"]);
    } else if (tap.size() == 1 && tap.contains("button") && tap["button"].is_string()
               && BUTTONS.contains(text(tap["button"]))) {
        out.target = ScriptStep::Target::Button;
        out.button = text(tap["button"]);
    } else if (tap.size() == 2 && tap.contains("x") && tap.contains("y") && isNumber(tap["x"]) && isNumber(tap["y"])) {
        out.target = ScriptStep::Target::Point;
        out.point = {tap["x"].get<double>(), tap["y"].get<double>()};
    } else {
        why = "tap takes one of {\"text\": T}, {\"tab\": N >= 0}, {\"button\": " + BUTTONS.join("|")
              + "} or {\"x\": X, \"y\": Y}";
        return false;
    }
    return true;
}

bool readResize(const Json& size, ScriptStep& out, QString& why)
{
    // Anything but an array of two leaves both values empty, and the single test below then covers
    // wrong shape, wrong type and wrong range.
    const auto w = size.is_array() && size.size() == 2 ? JsonText::integer(size[0]) : std::nullopt;
    const auto h = size.is_array() && size.size() == 2 ? JsonText::integer(size[1]) : std::nullopt;
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 10000 || *h > 10000) {
        why = "resize takes [W, H], two whole numbers above 0";
        return false;
    }
    out.size = {*w, *h};
    return true;
}

// A key by its name ("Escape", "Back", "Tab") or the one character it types.
bool readKey(const Json& value, ScriptStep& out, QString& why)
{
    // A value that is no text becomes an empty name, which gives a sequence of no keys and so the
    // same error.
    const QString name = isText(value) ? text(value) : QString();
    const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    // The count comes first, because sequence[0] needs a key to be there. "A, B" is refused for
    // its two keys and "Ctrl+A" for its modifier.
    if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier
        || sequence[0].key() == Qt::Key_unknown) {
        why = "key takes the name of one key (\"Escape\", \"Back\") or one character";
        return false;
    }
    out.key = sequence[0].key();
    // "a" gives the key A with the text "a", while "Escape" gives a key without text.
    if (name.size() == 1)
        out.text = name;
    return true;
}

// Sets the kind and its values, and judges success by why alone, so why has to be empty on entry.
// After a failure out may be half filled; readStep discards it.
bool readKind(const std::string& kind, const Json& value, ScriptStep& out, QString& why)
{
    if (kind == "waitFor") {
        out.kind = ScriptStep::Kind::WaitFor;
        out.pattern = value;
        // An empty pattern is refused because it would match whatever object line came first.
        if (!value.is_object() || value.empty())
            why = "waitFor takes an object of the members to wait for";
    } else if (kind == "sleep") {
        out.kind = ScriptStep::Kind::Sleep;
        // Anything that is not a whole number becomes -1 and shares the error for negative values.
        out.sleepMs = JsonText::integer(value).value_or(-1);
        if (out.sleepMs < 0)
            why = "sleep takes a whole number of milliseconds";
    } else if (kind == "tap") {
        out.kind = ScriptStep::Kind::Tap;
        // The result can be ignored, since a failed read leaves its message in why, which the
        // return below tests.
        readTap(value, out, why);
    } else if (kind == "tapPage") {
        out.kind = ScriptStep::Kind::TapPage;
        if (isText(value))
            out.selector = text(value);
        else
            why = "tapPage takes a CSS selector";
    } else if (kind == "typePage") {
        out.kind = ScriptStep::Kind::TypePage;
        // Only the selector must be non-empty; the text to type may be an empty string.
        if (value.is_object() && value.size() == 2 && value.contains("selector") && isText(value["selector"])
            && value.contains("text") && value["text"].is_string()) {
            out.selector = text(value["selector"]);
            out.text = text(value["text"]);
        } else {
            why = "typePage takes {\"selector\": S, \"text\": T}";
        }
    } else if (kind == "screenshot") {
        out.kind = ScriptStep::Kind::Screenshot;
        if (isText(value))
            out.file = text(value);
        else
            why = "screenshot takes a file name";
    } else if (kind == "resize") {
        out.kind = ScriptStep::Kind::Resize;
        readResize(value, out, why);
    } else if (kind == "key") {
        out.kind = ScriptStep::Kind::Key;
        readKey(value, out, why);
    } else {
        why = "unknown step " + QString::fromStdString(kind);
    }
    return why.isEmpty();
}

// The limit for a step that names none itself. Sleep, Screenshot and Key get 0, which means no
// deadline.
int defaultTimeout(ScriptStep::Kind kind)
{
    switch (kind) {
    case ScriptStep::Kind::WaitFor: return ScriptStep::WAIT_TIMEOUT_MS;
    case ScriptStep::Kind::Tap:
    case ScriptStep::Kind::Resize: return ScriptStep::FIND_TIMEOUT_MS;
    case ScriptStep::Kind::TapPage:
    case ScriptStep::Kind::TypePage: return ScriptStep::PAGE_TIMEOUT_MS;
    default: return 0;
    }
}

// The steps that wait for something the script can give more time.
bool takesTimeout(ScriptStep::Kind kind)
{
    // Resize is not among them: it polls as well, but always with its default limit.
    return kind == ScriptStep::Kind::WaitFor || kind == ScriptStep::Kind::Tap || kind == ScriptStep::Kind::TapPage
           || kind == ScriptStep::Kind::TypePage;
}

std::optional<ScriptStep> readStep(const Json& step, QString& why)
{
    if (!step.is_object()) {
        why = "a step is an object";
        return std::nullopt;
    }
    // Every member but timeout counts as a kind. {"tap": T, "timeout": 5} has one and goes on,
    // {"tap": T, "sleep": 5} has two and {"timeout": 5} none, and both are refused.
    std::vector<std::string> kinds;
    for (const auto& [key, value] : step.items())
        if (key != "timeout")
            kinds.push_back(key);
    if (kinds.size() != 1) {
        why = kinds.empty() ? "a step needs a kind" : "a step has one kind and an optional timeout";
        return std::nullopt;
    }
    ScriptStep out;
    if (!readKind(kinds.front(), step[kinds.front()], out, why))
        return std::nullopt;
    // Needs the kind that readKind has just set, and comes before readTimeout, which would accept
    // a limit for any kind.
    if (!takesTimeout(out.kind) && step.contains("timeout")) {
        why = QString::fromStdString(kinds.front()) + " takes no timeout";
        return std::nullopt;
    }
    if (!readTimeout(step, defaultTimeout(out.kind), out, why))
        return std::nullopt;
    return out;
}

}

std::optional<std::vector<ScriptStep>> ScriptSteps::parse(const QByteArray& text, QString& error)
{
    const auto json = JsonText::parse(text);
    if (!json || !json->is_array()) {
        error = "a script is a JSON array of steps";
        return std::nullopt;
    }
    std::vector<ScriptStep> steps;
    for (size_t i = 0; i < json->size(); ++i) {
        // Fresh for each step, as readKind takes a non-empty why for a failure.
        QString why;
        auto step = readStep((*json)[i], why);
        if (!step) {
            QString shown = QString::fromUtf8(JsonText::dump((*json)[i]));
            // A long step is cut to 77 characters and three dots, 80 in all, to keep the message
            // readable.
            if (shown.size() > 80)
                shown = shown.left(77) + "...";
            // The index counts from 0, as in the scriptStep lines of a run. The step's text and
            // the reason go in with one call, so a percent sign in the text is not taken for a
            // place to fill.
            error = QString("step %1 %2: %3").arg(i).arg(shown, why);
            return std::nullopt;
        }
        steps.push_back(std::move(*step));
    }
    return steps;
}

std::optional<std::vector<ScriptStep>> ScriptSteps::load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    auto steps = parse(file.readAll(), error);
    // The path goes in front, so the message tells which script the bad step is in.
    if (!steps)
        error = path + ": " + error;
    return steps;
}
