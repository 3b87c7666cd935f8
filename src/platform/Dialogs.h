#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Native dialogs, addressed by the ids of DialogCodes.
class Dialogs : public QObject {
    Q_OBJECT
public:
    enum class ProgressStyle { Spinner, Determinate };

    struct Alert {
        int id = 0;
        QString title;
        QString message;
        QStringList buttons; // empty: the dialog service's default single button "OK"
        bool cancellableClose = false; // the owner re-shows it instead of letting it go
        bool banner = false; // a notification banner: it leaves the screen usable beneath it
    };

    static Dialogs& instance();

    virtual void showAlert(const Alert& alert) = 0;
    // A sheet lists its positive choice first and, with two or more, its cancel choice last.
    virtual void showSheet(const QString& message, const QStringList& buttons) = 0;
    virtual void showProgress(int id, const QString& title, const QString& message, ProgressStyle style) = 0;
    virtual void updateProgress(int id, double fraction) = 0;
    virtual void dismiss(int id) = 0;
    virtual void dismissAll() = 0;
    virtual void toast(const QString& message, bool longDuration = false) = 0;

signals:
    // button: the index in the alert's buttons (the cancel button, listed first, is 0).
    void alertClosed(int id, int button);
    void sheetClosed(int button);
};
