#pragma once

#include "platform/Dialogs.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

// The window's dialogs: a model the QML dialog layer draws. Alerts and sheets queue and show
// one at a time; banners queue beside them and block nothing; progress dialogs are kept by id;
// toasts queue and each stays for its duration.
class QmlDialogs : public Dialogs {
    Q_OBJECT
    // The alert or sheet on top: {kind, id, title, message, buttons, styles, cancellableClose};
    // empty when none. styles: per button "default", "positive" or "cancel".
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    // The banner on top, {kind: "banner", id, title, message, buttons, styles}; empty when none.
    Q_PROPERTY(QVariantMap banner READ banner NOTIFY bannerChanged)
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
    QVariantMap banner() const { return banners_.isEmpty() ? QVariantMap{} : banners_.first(); }
    QVariantList progress() const { return progress_; }
    QString toastText() const { return toasts_.isEmpty() ? QString() : toasts_.first().first; }

    // The user chose the button at index in the dialog on top; an index outside its buttons is
    // ignored. An alert whose close is cancelled reports the button and stays on screen.
    Q_INVOKABLE void choose(int index);
    // Escape or Back: the dialog on top closes with its cancel choice, an alert of one button
    // with that button. An alert whose close is cancelled, and a progress dialog, stay.
    Q_INVOKABLE void cancel();
    // The same for the banner on top.
    Q_INVOKABLE void chooseBanner(int index);

signals:
    void currentChanged();
    void bannerChanged();
    void progressChanged();
    void toastTextChanged();

private:
    static QVariantMap dialog(const QString& kind, const Alert& alert);
    void enqueue(const QVariantMap& dialog);
    int progressIndex(int id) const;
    void startToast();

    QList<QVariantMap> queue_;
    QList<QVariantMap> banners_;
    QVariantList progress_;
    QList<QPair<QString, bool>> toasts_;
};
