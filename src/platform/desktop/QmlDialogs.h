#pragma once

#include "platform/Dialogs.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

// The window's dialogs: a model the QML dialog layer draws. Alerts and sheets queue and show
// one at a time; progress dialogs are kept by id; toasts queue and each stays for its duration.
class QmlDialogs : public Dialogs {
    Q_OBJECT
    // The alert or sheet on top: {kind, id, title, message, buttons, cancellableClose}; empty when none.
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    // Open progress dialogs in the order shown: {id, title, message, determinate, fraction}.
    Q_PROPERTY(QVariantList progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastTextChanged)
public:
    static constexpr int SHORT_TOAST_MS = 2000;
    static constexpr int LONG_TOAST_MS = 3500;

    void showAlert(const Alert& alert) override;
    void showSheet(const QString& message, const QStringList& buttons) override;
    void showProgress(int id, const QString& title, const QString& message, ProgressStyle style) override;
    void updateProgress(int id, double fraction) override;
    void dismiss(int id) override;
    void dismissAll() override;
    void toast(const QString& message, bool longDuration = false) override;

    QVariantMap current() const { return queue_.isEmpty() ? QVariantMap{} : queue_.first(); }
    QVariantList progress() const { return progress_; }
    QString toastText() const { return toasts_.isEmpty() ? QString() : toasts_.first().first; }

    // The user chose the button at index in the dialog on top; an index outside its buttons is ignored.
    Q_INVOKABLE void choose(int index);

signals:
    void currentChanged();
    void progressChanged();
    void toastTextChanged();

private:
    void enqueue(const QVariantMap& dialog);
    int progressIndex(int id) const;
    void startToast();

    QList<QVariantMap> queue_;
    QVariantList progress_;
    QList<QPair<QString, bool>> toasts_;
};
