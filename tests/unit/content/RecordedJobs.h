#pragma once

#include "content/ContentJobs.h"
#include "downloads/DownloadJob.h"

#include <QStringList>

#include <memory>
#include <vector>

// Keeps the targets the records make instead of queueing them.
class RecordedJobs : public ContentJobs {
public:
    void add(DownloadTarget target) override { jobs.push_back(std::make_unique<DownloadJob>(std::move(target))); }

    QStringList paths() const
    {
        QStringList out;
        for (const auto& job : jobs)
            out << job->localpath();
        return out;
    }
    // The decoded address each job asks for.
    QStringList addresses() const
    {
        QStringList out;
        for (const auto& job : jobs)
            out << (job->remotePath().url.isEmpty() ? job->requestAddress() : job->remotePath().url.toString(QUrl::PrettyDecoded));
        return out;
    }

    std::vector<std::unique_ptr<DownloadJob>> jobs;
};
