#include "ContentGenerator.h"
#include "DemoServer.h"
#include "PackageSigner.h"
#include "Routes.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

namespace {

DemoServer* running = nullptr;

void onSignal(int)
{
    if (running)
        running->stop();
}

int usage()
{
    std::cerr << "usage: tarvel-demo-server --port N --data DIR [--db FILE] [--package-key PEM]\n";
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--generate-content")
        return ContentGenerator::run(argc - 2, argv + 2);
    int port = -1;
    std::string data, db, packageKey;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "--port")
            port = std::atoi(argv[++i]);
        else if (a == "--data")
            data = argv[++i];
        else if (a == "--db")
            db = argv[++i];
        else if (a == "--package-key")
            packageKey = argv[++i];
        else
            return usage();
    }
    if (port < 0 || data.empty() || !std::filesystem::is_directory(data))
        return usage();
    if (db.empty())
        db = (std::filesystem::temp_directory_path() / ("tarvel-demo-" + std::to_string(::getpid()) + ".db")).string();

    DemoServer server(data, db);
    std::optional<PackageSigner> signer;
    if (!packageKey.empty() && !(signer = PackageSigner::fromPemFile(packageKey))) {
        std::cerr << "tarvel-demo-server: " << packageKey << " holds no Ed25519 private key\n";
        return 2;
    }
    registerCoreRoutes(server);
    registerAccountRoutes(server);
    registerTwitterRoutes(server);
    registerPushRoutes(server);
    registerContentRoutes(server);
    registerPackageRoutes(server, signer);
    registerAppRoutes(server, signer);
    registerMagazineRoutes(server, signer);

    const int bound = server.bind(port);
    if (bound < 0) {
        std::cerr << "tarvel-demo-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "listening on http://127.0.0.1:" << bound << "/" << std::endl;
    running = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    server.serve();
    return 0;
}
