/*
 * Builds the JSON object for each dialog event and leaves the writing to the caller. Each object
 * has a "dialog" member naming the event, and texts are converted to UTF-8 on the way in. Nothing
 * is kept between calls.
 */
#include "platform/desktop/DialogLines.h"

namespace {
Json texts(const QStringList& list)
{
    // Started as an explicit array so that an empty list is written as [] and not as null.
    Json array = Json::array();
    for (const QString& s : list)
        array.push_back(JsonText::utf8(s));
    return array;
}
}

QStringList DialogLines::buttonsOf(const Dialogs::Alert& alert)
{
    // The list has at least one button, so index 0 exists. HeadlessDialogs counts its buttons
    // through this method too, which keeps its answer in step with the reported line.
    return alert.buttons.isEmpty() ? QStringList{"OK"} : alert.buttons;
}

Json DialogLines::alert(const Dialogs::Alert& alert)
{
    return {{"dialog", "alert"}, {"id", alert.id}, {"title", JsonText::utf8(alert.title)},
        {"message", JsonText::utf8(alert.message)}, {"buttons", texts(buttonsOf(alert))}};
}

Json DialogLines::sheet(const QString& message, const QStringList& buttons)
{
    return {{"dialog", "sheet"}, {"message", JsonText::utf8(message)}, {"buttons", texts(buttons)}};
}

Json DialogLines::answer(int id, int button) { return {{"dialog", "answer"}, {"id", id}, {"button", button}}; }

// A sheet has no id, so "kind" is what tells this line from an alert's answer.
Json DialogLines::sheetAnswer(int button) { return {{"dialog", "answer"}, {"kind", "sheet"}, {"button", button}}; }

Json DialogLines::progress(int id, const QString& title, const QString& message, Dialogs::ProgressStyle style)
{
    return {{"dialog", "progress"}, {"id", id}, {"title", JsonText::utf8(title)}, {"message", JsonText::utf8(message)},
        {"style", style == Dialogs::ProgressStyle::Spinner ? "spinner" : "determinate"}};
}

Json DialogLines::progressUpdate(int id, double fraction)
{
    return {{"dialog", "progressUpdate"}, {"id", id}, {"fraction", fraction}};
}

Json DialogLines::dismiss(int id) { return {{"dialog", "dismiss"}, {"id", id}}; }

Json DialogLines::dismissAll() { return {{"dialog", "dismissAll"}}; }

Json DialogLines::toast(const QString& message, bool longDuration)
{
    return {{"dialog", "toast"}, {"message", JsonText::utf8(message)}, {"long", longDuration}};
}
