#pragma once

#include "platform/Dialogs.h"

#include <QString>

// The one progress dialog of issue downloads. A dialog takes its title, message and style when
// it opens; later changes of them wait for the next dialog.
class ProgressDisplay {
public:
    static constexpr const char* DOWNLOAD = "Downloading";
    static constexpr const char* EXTRACT = "Extracting";

    static ProgressDisplay& instance();

    void setTotal(double total) { total_ = total; }
    void setTitle(const QString& title) { title_ = title; }
    void setMessage(const QString& message) { message_ = message; }
    void setType(Dialogs::ProgressStyle type) { type_ = type; }
    // Opens the dialog when none is open, then shows current / total.
    void setCurrent(double current);
    // Closes the open dialog, if any.
    void complete();

    bool isOpen() const { return open_; }
    // The style of the open dialog (the one it took when it opened).
    Dialogs::ProgressStyle openType() const { return openType_; }
    int code() const { return code_; }

private:
    double total_ = 0;
    double current_ = 0;
    QString title_;
    QString message_;
    Dialogs::ProgressStyle type_ = Dialogs::ProgressStyle::Determinate;
    bool open_ = false;
    Dialogs::ProgressStyle openType_ = Dialogs::ProgressStyle::Determinate;
    int code_ = 0;
};
