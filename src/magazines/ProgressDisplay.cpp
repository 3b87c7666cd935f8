#include "magazines/ProgressDisplay.h"

#include "core/AppContext.h"
#include "platform/Scheduler.h"

ProgressDisplay& ProgressDisplay::instance() { return AppContext::current().get<ProgressDisplay>(); }

void ProgressDisplay::setCurrent(double current)
{
    current_ = current;
    Dialogs& dialogs = Dialogs::instance();
    if (!open_) {
        // A fresh code per dialog: the clock's lower 32 bits; 0 stays "no dialog".
        code_ = int(quint32(Scheduler::instance().nowMs()));
        if (code_ == 0)
            code_ = 1;
        dialogs.showProgress(code_, title_, message_, type_);
        open_ = true;
        openType_ = type_;
    }
    // A total of 0 (unknown length, or a spinner) shows an empty bar rather than a division by zero.
    dialogs.updateProgress(code_, total_ > 0 ? current_ / total_ : 0);
}

void ProgressDisplay::complete()
{
    if (open_)
        Dialogs::instance().dismiss(code_);
    open_ = false;
    code_ = 0;
}
