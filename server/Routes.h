#pragma once

#include <optional>

class DemoServer;
class PackageSigner;

// Each module serves one part of the server interface from the data folder.
void registerCoreRoutes(DemoServer& server);
void registerAccountRoutes(DemoServer& server);
void registerTwitterRoutes(DemoServer& server);
void registerPushRoutes(DemoServer& server);
void registerContentRoutes(DemoServer& server);
// Signs the package list when the server was given a private key.
void registerPackageRoutes(DemoServer& server, const std::optional<PackageSigner>& signer);
// Signs the template archive like the package list when the server was given a private key.
void registerAppRoutes(DemoServer& server, const std::optional<PackageSigner>& signer);
// Signs issue archives like the package list when the server was given a private key.
void registerMagazineRoutes(DemoServer& server, const std::optional<PackageSigner>& signer);
