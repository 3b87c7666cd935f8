/*
 * Starts the demo server from its command line, or hands over to the content generator when that
 * is asked for first. The options are checked and completed with defaults, the routes are
 * registered, the port is bound and its address printed, and then serve runs. The signal handlers
 * reach the server through a global pointer.
 */
#include "ContentGenerator.h"
#include "DemoServer.h"
#include "Routes.h"

#include <openssl/rand.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Stays null until the port is bound; the pointed-to server lives on main's stack.
DemoServer* running = nullptr;

void onSignal(int)
{
    if (running)
        running->stop();
}

int usage()
{
    std::cerr << "usage: tarvel-demo-server --port N --data DIR [--db FILE] [--admin-token TEXT]\n";
    return 2;
}

// 128 random bits as hex, for a server started without a token of its own.
std::string randomToken()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}

int main(int argc, char** argv)
{
    // Recognized only as the first argument; the generator gets the arguments after it.
    if (argc > 1 && std::string(argv[1]) == "--generate-content")
        return ContentGenerator::run(argc - 2, argv + 2);
    int port = -1;
    std::string data, db, adminToken;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so an argument with nothing after it is an error.
        if (i + 1 >= argc)
            return usage();
        if (a == "--port")
            port = std::atoi(argv[++i]);
        else if (a == "--data")
            data = argv[++i];
        else if (a == "--db")
            db = argv[++i];
        else if (a == "--admin-token")
            adminToken = argv[++i];
        else
            return usage();
    }
    // Port 0 passes; the port really bound comes from bind below.
    if (port < 0 || data.empty() || !std::filesystem::is_directory(data))
        return usage();
    // The process id keeps the default databases of servers running side by side apart.
    if (db.empty())
        db = (std::filesystem::temp_directory_path() / ("tarvel-demo-" + std::to_string(::getpid()) + ".db")).string();

    // Noted before the token is filled in, since only a generated token is printed.
    const bool generated = adminToken.empty();
    if (generated && (adminToken = randomToken()).empty()) {
        std::cerr << "tarvel-demo-server: no random bytes for the admin token\n";
        return 1;
    }
    DemoServer server(data, db, adminToken);
    registerCoreRoutes(server);
    registerAccountRoutes(server);
    registerTwitterRoutes(server);
    registerPushRoutes(server);
    registerContentRoutes(server);
    registerPackageRoutes(server);
    registerAppRoutes(server);
    registerMagazineRoutes(server);

    const int bound = server.bind(port);
    if (bound < 0) {
        std::cerr << "tarvel-demo-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // Prints the bound port, which can differ from the requested one; endl flushes, so a program
    // waiting on a pipe sees the line at once.
    std::cout << "listening on http://127.0.0.1:" << bound << "/" << std::endl;
    if (generated)
        std::cout << "admin token: " << adminToken << std::endl;
    // Set before the handlers are installed, so that the first signal already finds the server.
    running = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    server.serve();
    return 0;
}
