#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// One step of a scripted window run, as read from the script file.
struct ScriptStep {
    enum class Kind { WaitFor, Sleep, Tap, TapPage, TypePage, Screenshot, Resize, Key };
    enum class Target { Text, Tab, Button, Point };

    static constexpr int WAIT_TIMEOUT_MS = 20000;
    static constexpr int FIND_TIMEOUT_MS = 5000;  // an item or page element to appear
    static constexpr int PAGE_TIMEOUT_MS = 10000; // an answer from the page's script

    Kind kind = Kind::Sleep;
    int timeoutMs = 0;
    Json pattern;     // waitFor: the members a printed line must have
    int sleepMs = 0;
    Target target = Target::Text;
    QString text;     // tap by text; typePage's text; the character a key types
    int tab = -1;
    QString button;   // back, home, submenu, logo, skip
    QPointF point;    // tap at window coordinates
    QString selector; // tapPage, typePage
    QString file;     // screenshot
    QSize size;       // resize
    int key = 0;      // Qt::Key of a key press
};

// Reads a script: a JSON array of steps. Anything else, a step of unknown kind or with a
// member of the wrong type, gives nothing and an error naming the step.
class ScriptSteps {
public:
    static std::optional<std::vector<ScriptStep>> parse(const QByteArray& text, QString& error);
    static std::optional<std::vector<ScriptStep>> load(const QString& path, QString& error);
};
