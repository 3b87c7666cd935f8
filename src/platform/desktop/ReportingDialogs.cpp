/*
 * Wraps another Dialogs: a call is first written as a line on stdout and then passed on, and the
 * closing signals of the wrapped object are written and then emitted again as this object's own.
 * Callers therefore connect to the wrapper, not to what it wraps.
 */
#include "platform/desktop/ReportingDialogs.h"

#include "platform/desktop/DialogLines.h"
#include "platform/desktop/StdoutLine.h"

ReportingDialogs::ReportingDialogs(std::unique_ptr<Dialogs> shown) : shown_(std::move(shown))
{
    connect(shown_.get(), &Dialogs::alertClosed, this, [this](int id, int button) {
        // Written before the signal goes out, so whatever a receiver prints comes after the answer
        // it reacts to.
        StdoutLine::write(DialogLines::answer(id, button));
        emit alertClosed(id, button);
    });
    connect(shown_.get(), &Dialogs::sheetClosed, this, [this](int button) {
        StdoutLine::write(DialogLines::sheetAnswer(button));
        emit sheetClosed(button);
    });
}

void ReportingDialogs::showAlert(const Alert& alert)
{
    // Written before the alert is shown, so its line precedes the answer even if the alert closes
    // within the call.
    StdoutLine::write(DialogLines::alert(alert));
    shown_->showAlert(alert);
}

void ReportingDialogs::showSheet(const QString& message, const QStringList& buttons)
{
    StdoutLine::write(DialogLines::sheet(message, buttons));
    shown_->showSheet(message, buttons);
}

void ReportingDialogs::showProgress(int id, const QString& title, const QString& message, ProgressStyle style)
{
    StdoutLine::write(DialogLines::progress(id, title, message, style));
    shown_->showProgress(id, title, message, style);
}

void ReportingDialogs::updateProgress(int id, double fraction)
{
    StdoutLine::write(DialogLines::progressUpdate(id, fraction));
    shown_->updateProgress(id, fraction);
}

void ReportingDialogs::dismiss(int id)
{
    StdoutLine::write(DialogLines::dismiss(id));
    shown_->dismiss(id);
}

void ReportingDialogs::dismissAll()
{
    StdoutLine::write(DialogLines::dismissAll());
    shown_->dismissAll();
}

void ReportingDialogs::toast(const QString& message, bool longDuration)
{
    StdoutLine::write(DialogLines::toast(message, longDuration));
    shown_->toast(message, longDuration);
}
