/*
 * Writes each dialog call as a line on stdout and, for alerts and sheets, chooses a button itself.
 * The choice depends on answerYes_ and is signalled from a zero timer, so callers see the same
 * order as with a real window: the show call returns first, the closing signal follows.
 */
#include "platform/desktop/HeadlessDialogs.h"

#include "platform/desktop/DialogLines.h"
#include "platform/desktop/StdoutLine.h"

#include <QTimer>

HeadlessDialogs::HeadlessDialogs(bool answerYes) : answerYes_(answerYes) {}

// Alerts have their positive button last: with two buttons, yes gives 1 and no gives 0. The lower
// bound keeps a count of zero from giving -1.
int HeadlessDialogs::answerFor(int buttonCount) const { return answerYes_ ? qMax(0, buttonCount - 1) : 0; }

void HeadlessDialogs::showAlert(const Alert& alert)
{
    StdoutLine::write(DialogLines::alert(alert));
    const int id = alert.id;
    const int button = answerFor(int(DialogLines::buttonsOf(alert).size()));
    // The id and button are captured by value because the alert is a reference that may be gone
    // when the timer fires. Passing this as context cancels the call if the dialogs are destroyed
    // first.
    QTimer::singleShot(0, this, [this, id, button] {
        StdoutLine::write(DialogLines::answer(id, button));
        emit alertClosed(id, button);
    });
}

void HeadlessDialogs::showSheet(const QString& message, const QStringList& buttons)
{
    StdoutLine::write(DialogLines::sheet(message, buttons));
    // A sheet lists its positive choice first.
    const int button = answerYes_ ? 0 : qMax(0, int(buttons.size()) - 1);
    QTimer::singleShot(0, this, [this, button] { emit sheetClosed(button); });
}

void HeadlessDialogs::showProgress(int id, const QString& title, const QString& message, ProgressStyle style)
{
    StdoutLine::write(DialogLines::progress(id, title, message, style));
}

void HeadlessDialogs::updateProgress(int id, double fraction)
{
    StdoutLine::write(DialogLines::progressUpdate(id, fraction));
}

void HeadlessDialogs::dismiss(int id) { StdoutLine::write(DialogLines::dismiss(id)); }

void HeadlessDialogs::dismissAll() { StdoutLine::write(DialogLines::dismissAll()); }

void HeadlessDialogs::toast(const QString& message, bool longDuration)
{
    StdoutLine::write(DialogLines::toast(message, longDuration));
}
