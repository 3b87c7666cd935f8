#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Signs what the package server hands out, with an Ed25519 private key (PEM) that only the
// server holds. The app ships the public half as its build setting "packageKey".
class PackageSigner {
public:
    // Nothing when the file holds no Ed25519 private key.
    static std::optional<PackageSigner> fromPemFile(const std::filesystem::path& file);

    // The detached signature of data, base64.
    std::string sign(const std::string& data) const;
    // The public key, base64 of its 32 raw bytes.
    std::string publicKey() const;

    static std::string sha256Hex(const std::string& data);

private:
    std::shared_ptr<void> key_; // EVP_PKEY
};
