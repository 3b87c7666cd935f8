#pragma once

#include "downloads/DownloadTarget.h"

// Where the content records send the download targets they make: the content queue. Tests
// provide a recorder in its place to see which targets a record made.
class ContentJobs {
public:
    virtual ~ContentJobs() = default;
    static ContentJobs& instance();

    virtual void add(DownloadTarget target);
};
