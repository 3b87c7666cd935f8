#pragma once

#include "platform/Dialogs.h"

#include <QList>

// Records every dialog call; tests answer alerts and sheets themselves.
class RecordingDialogs : public Dialogs {
    Q_OBJECT
public:
    struct Event {
        QString kind; // "alert", "sheet", "progress", "progressUpdate", "dismiss", "dismissAll", "toast"
        int id = 0;
        QString title;
        QString message;
        QStringList buttons;
        double fraction = 0;
        bool spinner = false;
        bool longDuration = false;
        bool cancellableClose = false;
    };

    void showAlert(const Alert& alert) override;
    void showSheet(const QString& message, const QStringList& buttons) override;
    void showProgress(int id, const QString& title, const QString& message, ProgressStyle style) override;
    void updateProgress(int id, double fraction) override;
    void dismiss(int id) override;
    void dismissAll() override;
    void toast(const QString& message, bool longDuration = false) override;

    void answer(int id, int button) { emit alertClosed(id, button); }
    void answerSheet(int button) { emit sheetClosed(button); }

    QList<Event> events;
    QList<Event> ofKind(const QString& kind) const;
    // The last alert with that id, or nothing.
    const Event* lastAlert(int id) const;
    // Progress dialogs shown and not yet dismissed.
    QList<int> openProgress() const;
};
