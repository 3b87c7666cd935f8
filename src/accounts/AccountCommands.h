#pragma once

class AppCallCommands;

// The pages' account commands: registration, login, logout, user name, recovery and the
// Twitter connection.
class AccountCommands {
public:
    static void install(AppCallCommands& commands);
};
