#pragma once

#include "core/Json.h"
#include "platform/Dialogs.h"

// The JSON lines by which a host reports its dialogs on stdout, the same for the headless
// stand-in and for a scripted window run.
class DialogLines {
public:
    static Json alert(const Dialogs::Alert& alert); // the default button "OK" filled in
    static Json sheet(const QString& message, const QStringList& buttons);
    static Json answer(int id, int button);
    static Json sheetAnswer(int button);
    static Json progress(int id, const QString& title, const QString& message, Dialogs::ProgressStyle style);
    static Json progressUpdate(int id, double fraction);
    static Json dismiss(int id);
    static Json dismissAll();
    static Json toast(const QString& message, bool longDuration);
    static QStringList buttonsOf(const Dialogs::Alert& alert);
};
