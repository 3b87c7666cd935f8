#pragma once

#include <QObject>
#include <QPointer>

class DownloadManager;

// The one progress dialog that follows the download queue at work: made when a queue becomes
// the target, shown with the batch's fraction on the first update, gone when the target clears.
class ProgressDialogManager : public QObject {
    Q_OBJECT
public:
    static constexpr int DIALOG_ID = 4200;

    static ProgressDialogManager& instance();

    DownloadManager* target() const { return target_; }
    void setTarget(DownloadManager* queue);
    // The target's progress, shown; nothing without a target.
    void update();
    // Forgets a queue that is going away, without touching the dialog service.
    void release(DownloadManager* queue);

    // A fraction above 1 is shown full; an empty batch shows full once anything is done.
    static double fraction(unsigned done, unsigned total);

private:
    void dismiss();

    DownloadManager* target_ = nullptr;
    QString title_;
    bool shown_ = false;
};
