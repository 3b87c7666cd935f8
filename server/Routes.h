#pragma once

class DemoServer;

// Each module serves one part of the server interface from the data folder.
void registerCoreRoutes(DemoServer& server);
void registerAccountRoutes(DemoServer& server);
void registerTwitterRoutes(DemoServer& server);
void registerPushRoutes(DemoServer& server);
void registerContentRoutes(DemoServer& server);
// The server signs nothing: lists, archives and their ".sig" files are served as published.
void registerPackageRoutes(DemoServer& server);
void registerAppRoutes(DemoServer& server);
void registerMagazineRoutes(DemoServer& server);
