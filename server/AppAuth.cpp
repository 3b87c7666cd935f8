/*
 * Compares the Authorization header with the encoded form of each KNOWN entry; require() also
 * writes the 401 answer, so a handler only has to return on false.
 */
#include "AppAuth.h"

#include "DemoServer.h"

#include <openssl/evp.h>

#include <string>
#include <vector>

namespace {
// The sample game: numeric id 7 in its application data.
const std::vector<std::string> KNOWN = {"7:com.tarvel.mobile.demo"};
}

std::string AppAuth::base64(const std::string& text)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. Five bytes need 4 * 2 + 1 = 9; the call returns 8, and the resize
    // drops the NUL.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    out.resize(size_t(n));
    return out;
}

bool AppAuth::check(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Authorization");
    for (const std::string& credentials : KNOWN)
        if (header == "Basic " + base64(credentials))
            return true;
    return false;
}

bool AppAuth::require(const httplib::Request& req, httplib::Response& res)
{
    if (check(req))
        return true;
    res.set_header("WWW-Authenticate", "Basic realm=\"tarvel\"");
    DemoServer::sendJson(res, {{"error", "unauthorized"}}, 401);
    return false;
}
