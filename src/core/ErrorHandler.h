#pragma once

#include <QString>

// Posts error reports to the server's error log; never fails, never retries.
class ErrorHandler {
public:
    enum Source { UNKNOWN = 0, DATAMANAGER = 1, ARTICLE_VIDEO = 2, ARTICLE_ARTICLE = 3, ARTICLE_SOCIAL = 4,
        ARTICLE_GALERY = 5, NEWSSTAND = 6, USER = 7 };

    // stacktrace: the error's description; "null" when there is none.
    static void handle(const QString& stacktrace, int source = UNKNOWN);
};
