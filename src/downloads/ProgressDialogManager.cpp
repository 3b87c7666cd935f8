/*
 * Ties one determinate dialog to one queue at a time. Setting a target only picks the title; the
 * dialog opens on the first update, which then reads the queue's progress on each call. The queue
 * is held as a plain pointer, so it must be released before it is destroyed.
 */
#include "downloads/ProgressDialogManager.h"

#include "core/AppContext.h"
#include "core/LanguageManager.h"
#include "downloads/SystemDownloadManager.h"
#include "platform/Dialogs.h"

#include <algorithm>

ProgressDialogManager& ProgressDialogManager::instance() { return AppContext::current().get<ProgressDialogManager>(); }

void ProgressDialogManager::setTarget(DownloadManager* queue)
{
    if (queue == target_)
        return;
    // Must come before the assignment, since dismiss clears the target as well.
    dismiss();
    target_ = queue;
    if (queue)
        title_ = LanguageManager::key(dynamic_cast<SystemDownloadManager*>(queue) ? "downloadSystem" : "downloadContent");
}

void ProgressDialogManager::update()
{
    if (!target_)
        return;
    Dialogs& dialogs = Dialogs::instance();
    if (!shown_) {
        dialogs.showProgress(DIALOG_ID, title_, LanguageManager::key("wait"), Dialogs::ProgressStyle::Determinate);
        shown_ = true;
    }
    dialogs.updateProgress(DIALOG_ID, target_->progress());
}

void ProgressDialogManager::release(DownloadManager* queue)
{
    if (queue == target_)
        target_ = nullptr;
}

double ProgressDialogManager::fraction(unsigned done, unsigned total)
{
    if (total == 0)
        return done > 0 ? 1.0 : 0.0;
    // Divided as doubles: 3 of 4 gives 0.75, where unsigned division would give 0.
    return std::min(1.0, double(done) / double(total));
}

void ProgressDialogManager::dismiss()
{
    if (shown_)
        Dialogs::instance().dismiss(DIALOG_ID);
    shown_ = false;
    target_ = nullptr;
}
