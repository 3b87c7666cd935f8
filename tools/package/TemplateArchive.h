#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A template folder as the zip the app unpacks into "templates/<name>/": every regular file under
// the folder, named by its path inside it, in name order, each with the same time and mode, so
// the same folder always gives the same bytes (a link is left out: it could reach outside).
// Plain C++ and libarchive, for the publishing tool and the demo server alike.
class TemplateArchive {
public:
    // Nothing when the folder cannot be read or the zip cannot be written.
    static std::optional<std::string> pack(const std::filesystem::path& folder);

    // The time every entry carries: the first a zip can hold (1980-01-01, UTC).
    static constexpr long long ENTRY_TIME = 315532800;
};
