#pragma once

class DownloadJob;

// Where the content records send the download jobs they make: the content queue. Tests provide
// a recorder in its place to see which jobs a record made.
class ContentJobs {
public:
    virtual ~ContentJobs() = default;
    static ContentJobs& instance();

    // Takes the job.
    virtual void add(DownloadJob* job);
};
