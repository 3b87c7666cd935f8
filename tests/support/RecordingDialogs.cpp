/*
 * Turns each dialog call into an Event at the end of one list, in call order, with fields the kind
 * does not use left at their defaults. The queries search or replay that list and keep no state of
 * their own.
 */
#include "RecordingDialogs.h"

void RecordingDialogs::showAlert(const Alert& a)
{
    events.append({"alert", a.id, a.title, a.message, a.buttons, 0, false, false, a.cancellableClose});
}

void RecordingDialogs::showSheet(const QString& message, const QStringList& buttons)
{
    events.append({"sheet", 0, {}, message, buttons});
}

void RecordingDialogs::showProgress(int id, const QString& title, const QString& message, ProgressStyle style)
{
    events.append({"progress", id, title, message, {}, 0, style == ProgressStyle::Spinner});
}

void RecordingDialogs::updateProgress(int id, double fraction) { events.append({"progressUpdate", id, {}, {}, {}, fraction}); }

void RecordingDialogs::dismiss(int id) { events.append({"dismiss", id}); }

void RecordingDialogs::dismissAll() { events.append({"dismissAll"}); }

void RecordingDialogs::toast(const QString& message, bool longDuration)
{
    events.append({"toast", 0, {}, message, {}, 0, false, longDuration});
}

QList<RecordingDialogs::Event> RecordingDialogs::ofKind(const QString& kind) const
{
    QList<Event> out;
    for (const Event& e : events)
        if (e.kind == kind)
            out.append(e);
    return out;
}

// Searches from the newest event back, so a reused id gives its latest alert. The pointer leads
// into events and may dangle once another call is recorded.
const RecordingDialogs::Event* RecordingDialogs::lastAlert(int id) const
{
    for (auto it = events.crbegin(); it != events.crend(); ++it)
        if (it->kind == "alert" && it->id == id)
            return &*it;
    return nullptr;
}

QList<int> RecordingDialogs::openProgress() const
{
    QList<int> open;
    // Replays the calls: progress 1, progress 2, dismiss 1 leaves only 2. Showing an id that is
    // already open does not list it twice.
    for (const Event& e : events) {
        if (e.kind == "progress" && !open.contains(e.id))
            open.append(e.id);
        else if (e.kind == "dismiss")
            open.removeAll(e.id);
        else if (e.kind == "dismissAll")
            open.clear();
    }
    return open;
}
