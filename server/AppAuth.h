#pragma once

#include <httplib.h>

#include <string>

// The app's Basic header: "Basic " + base64(numeric application id + ":" + application identifier),
// for the applications this server knows.
class AppAuth {
public:
    static bool check(const httplib::Request& req);
    // Answers 401 and returns false when the header is missing or wrong.
    static bool require(const httplib::Request& req, httplib::Response& res);
    // Standard base64 of text, as a Basic header carries it.
    static std::string base64(const std::string& text);
};
