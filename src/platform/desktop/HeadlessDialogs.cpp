#include "platform/desktop/HeadlessDialogs.h"

#include "core/Json.h"
#include "platform/desktop/StdoutLine.h"

#include <QTimer>

namespace {
Json texts(const QStringList& list)
{
    Json array = Json::array();
    for (const QString& s : list)
        array.push_back(JsonText::utf8(s));
    return array;
}
}

HeadlessDialogs::HeadlessDialogs(bool answerYes) : answerYes_(answerYes) {}

int HeadlessDialogs::answerFor(int buttonCount) const { return answerYes_ ? qMax(0, buttonCount - 1) : 0; }

void HeadlessDialogs::showAlert(const Alert& alert)
{
    const QStringList buttons = alert.buttons.isEmpty() ? QStringList{"OK"} : alert.buttons;
    StdoutLine::write({{"dialog", "alert"}, {"id", alert.id}, {"title", JsonText::utf8(alert.title)},
        {"message", JsonText::utf8(alert.message)}, {"buttons", texts(buttons)}});
    const int id = alert.id;
    const int button = answerFor(int(buttons.size()));
    QTimer::singleShot(0, this, [this, id, button] {
        StdoutLine::write({{"dialog", "answer"}, {"id", id}, {"button", button}});
        emit alertClosed(id, button);
    });
}

void HeadlessDialogs::showSheet(const QString& message, const QStringList& buttons)
{
    StdoutLine::write({{"dialog", "sheet"}, {"message", JsonText::utf8(message)}, {"buttons", texts(buttons)}});
    // A sheet lists its positive choice first.
    const int button = answerYes_ ? 0 : qMax(0, int(buttons.size()) - 1);
    QTimer::singleShot(0, this, [this, button] { emit sheetClosed(button); });
}

void HeadlessDialogs::showProgress(int id, const QString& title, const QString& message, ProgressStyle style)
{
    StdoutLine::write({{"dialog", "progress"}, {"id", id}, {"title", JsonText::utf8(title)},
        {"message", JsonText::utf8(message)}, {"style", style == ProgressStyle::Spinner ? "spinner" : "determinate"}});
}

void HeadlessDialogs::updateProgress(int id, double fraction)
{
    StdoutLine::write({{"dialog", "progressUpdate"}, {"id", id}, {"fraction", fraction}});
}

void HeadlessDialogs::dismiss(int id) { StdoutLine::write({{"dialog", "dismiss"}, {"id", id}}); }

void HeadlessDialogs::dismissAll() { StdoutLine::write({{"dialog", "dismissAll"}}); }

void HeadlessDialogs::toast(const QString& message, bool longDuration)
{
    StdoutLine::write({{"dialog", "toast"}, {"message", JsonText::utf8(message)}, {"long", longDuration}});
}
