#include "platform/desktop/QmlDialogs.h"

void QmlDialogs::enqueue(const QVariantMap& dialog)
{
    queue_.append(dialog);
    if (queue_.size() == 1)
        emit currentChanged();
}

void QmlDialogs::showAlert(const Alert& alert)
{
    const QStringList buttons = alert.buttons.isEmpty() ? QStringList{"OK"} : alert.buttons;
    enqueue({{"kind", "alert"}, {"id", alert.id}, {"title", alert.title}, {"message", alert.message},
        {"buttons", buttons}, {"cancellableClose", alert.cancellableClose}});
}

void QmlDialogs::showSheet(const QString& message, const QStringList& buttons)
{
    enqueue({{"kind", "sheet"}, {"id", 0}, {"title", QString()}, {"message", message}, {"buttons", buttons},
        {"cancellableClose", false}});
}

void QmlDialogs::choose(int index)
{
    if (queue_.isEmpty())
        return;
    const QVariantMap top = queue_.first();
    if (index < 0 || index >= top.value("buttons").toStringList().size())
        return;
    queue_.removeFirst();
    emit currentChanged();
    // Reported after the dialog has gone, so an owner that shows it again puts it back on the queue.
    if (top.value("kind") == "sheet")
        emit sheetClosed(index);
    else
        emit alertClosed(top.value("id").toInt(), index);
}

int QmlDialogs::progressIndex(int id) const
{
    for (int i = 0; i < progress_.size(); ++i)
        if (progress_[i].toMap().value("id").toInt() == id)
            return i;
    return -1;
}

void QmlDialogs::showProgress(int id, const QString& title, const QString& message, ProgressStyle style)
{
    const QVariantMap dialog{{"id", id}, {"title", title}, {"message", message},
        {"determinate", style == ProgressStyle::Determinate}, {"fraction", 0.0}};
    // Showing an id that is open again replaces it in place.
    if (const int i = progressIndex(id); i >= 0)
        progress_[i] = dialog;
    else
        progress_.append(dialog);
    emit progressChanged();
}

void QmlDialogs::updateProgress(int id, double fraction)
{
    const int i = progressIndex(id);
    if (i < 0)
        return;
    QVariantMap dialog = progress_[i].toMap();
    dialog["fraction"] = qBound(0.0, fraction, 1.0);
    progress_[i] = dialog;
    emit progressChanged();
}

void QmlDialogs::dismiss(int id)
{
    if (const int i = progressIndex(id); i >= 0) {
        progress_.removeAt(i);
        emit progressChanged();
        return;
    }
    // An alert can be taken down by its id as well; nobody is told of a button.
    for (int i = 0; i < queue_.size(); ++i) {
        if (queue_[i].value("kind") == "alert" && queue_[i].value("id").toInt() == id) {
            queue_.removeAt(i);
            if (i == 0)
                emit currentChanged();
            return;
        }
    }
}

void QmlDialogs::dismissAll()
{
    if (!progress_.isEmpty()) {
        progress_.clear();
        emit progressChanged();
    }
    if (!queue_.isEmpty()) {
        queue_.clear();
        emit currentChanged();
    }
}

void QmlDialogs::toast(const QString& message, bool longDuration)
{
    toasts_.append({message, longDuration});
    if (toasts_.size() == 1)
        startToast();
}

void QmlDialogs::startToast()
{
    emit toastTextChanged();
    if (toasts_.isEmpty())
        return;
    Scheduler::instance().after(toasts_.first().second ? LONG_TOAST_MS : SHORT_TOAST_MS, [this] {
        toasts_.removeFirst();
        startToast();
    });
}
