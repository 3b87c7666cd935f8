#include "FuzzPlatform.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class FuzzFolders : public Folders {
public:
    FuzzFolders(QString install, QString storage) : install_(std::move(install)), storage_(std::move(storage)) {}
    QString install() const override { return install_; }
    QString storage() const override { return storage_; }
    QString sharedDocuments() const override { return storage_ + "/../documents"; }

private:
    QString install_;
    QString storage_;
};

template <class Port, class Double> void provide(AppContext& context)
{
    context.provide<Port>(std::make_unique<Double>());
}

}

FuzzPlatform& FuzzPlatform::get()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static FuzzPlatform platform;
    return platform;
}

FuzzPlatform::FuzzPlatform()
{
    QDir().mkpath(storage());
    QDir().mkpath(install() + "/html");
}

std::unique_ptr<AppContext> FuzzPlatform::freshContext()
{
    auto context = std::make_unique<AppContext>();
    provide<Scheduler, ManualScheduler>(*context);
    provide<Dialogs, RecordingDialogs>(*context);
    provide<SystemServices, FakeSystemServices>(*context);
    provide<AppDescriptor, FakeAppDescriptor>(*context);
    context->provide<Folders>(std::make_unique<FuzzFolders>(install(), storage()));
    BuildSettings& settings = context->get<BuildSettings>();
    settings.server = "http://127.0.0.1:9/data/";
    settings.package = "http://127.0.0.1:9/package/";
    settings.forum = "http://127.0.0.1:9/forum/";
    settings.thumbnailHost = "http://127.0.0.1:9/thumbs/";
    return context;
}

void FuzzPlatform::settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
