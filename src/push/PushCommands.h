#pragma once

#include <QString>

class AppCallCommands;

// The message-center page's commands: the topic states, their changes and the system settings.
class PushCommands {
public:
    static void install(AppCallCommands& commands);

    // text as a single-quoted script literal: backslashes, quotes and line breaks escaped.
    static QString singleQuoted(const QString& text);
};
