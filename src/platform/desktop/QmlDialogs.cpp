#include "platform/desktop/QmlDialogs.h"

namespace {
bool sameAlert(const QVariantMap& a, const QVariantMap& b)
{
    return a.value("kind") == "alert" && b.value("kind") == "alert" && a.value("id") == b.value("id");
}

// positive and cancel: the indices of those choices (cancel is left out when it is positive's).
QStringList styles(int count, int positive, int cancel)
{
    QStringList styles(count, "default");
    if (count > 1)
        styles[cancel] = "cancel";
    if (count > 0)
        styles[positive] = "positive";
    return styles;
}
}

// An alert lists its cancel choice first and its positive one last; a sheet the other way round.
QVariantMap QmlDialogs::dialog(const QString& kind, const Alert& alert)
{
    const QStringList buttons = alert.buttons.isEmpty() ? QStringList{"OK"} : alert.buttons;
    const int last = int(buttons.size()) - 1;
    return {{"kind", kind}, {"id", alert.id}, {"title", alert.title}, {"message", alert.message},
        {"buttons", buttons}, {"styles", kind == "sheet" ? styles(last + 1, 0, last) : styles(last + 1, last, 0)},
        {"cancellableClose", alert.cancellableClose}};
}

void QmlDialogs::enqueue(const QVariantMap& dialog)
{
    // An alert that stayed up because its close was cancelled is shown again in place, not twice.
    if (dialog.value("cancellableClose").toBool()) {
        for (QVariantMap& queued : queue_) {
            if (sameAlert(queued, dialog)) {
                queued = dialog;
                if (&queued == &queue_.first())
                    emit currentChanged();
                return;
            }
        }
    }
    queue_.append(dialog);
    if (queue_.size() == 1)
        emit currentChanged();
}

void QmlDialogs::showAlert(const Alert& alert)
{
    if (!alert.banner) {
        enqueue(dialog("alert", alert));
        return;
    }
    banners_.append(dialog("banner", alert));
    if (banners_.size() == 1)
        emit bannerChanged();
}

void QmlDialogs::showSheet(const QString& message, const QStringList& buttons)
{
    enqueue(dialog("sheet", Alert{0, QString(), message, buttons, false, false}));
}

void QmlDialogs::choose(int index)
{
    if (queue_.isEmpty())
        return;
    const QVariantMap top = queue_.first();
    if (index < 0 || index >= top.value("buttons").toStringList().size())
        return;
    if (top.value("cancellableClose").toBool()) {
        emit alertClosed(top.value("id").toInt(), index);
        return;
    }
    queue_.removeFirst();
    emit currentChanged();
    // Reported after the dialog has gone, so an owner that shows it again puts it back on the queue.
    if (top.value("kind") == "sheet")
        emit sheetClosed(index);
    else
        emit alertClosed(top.value("id").toInt(), index);
}

void QmlDialogs::cancel()
{
    if (queue_.isEmpty() || queue_.first().value("cancellableClose").toBool())
        return;
    const QStringList styles = queue_.first().value("styles").toStringList();
    const int index = styles.size() == 1 ? 0 : int(styles.indexOf("cancel"));
    if (index >= 0)
        choose(index);
}

void QmlDialogs::chooseBanner(int index)
{
    if (banners_.isEmpty() || index < 0 || index >= banners_.first().value("buttons").toStringList().size())
        return;
    const int id = banners_.takeFirst().value("id").toInt();
    emit bannerChanged();
    emit alertClosed(id, index);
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
