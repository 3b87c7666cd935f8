#include "PngImage.h"

#include <array>

namespace {

uint32_t crc(const std::string& bytes, size_t from)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    be32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png += type;
    png += data;
    be32(png, crc(png, start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlibStored(const std::string& raw)
{
    std::string out("\x78\x01", 2);
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xFF);
        out += char(n >> 8);
        out += char(~n & 0xFF);
        out += char((~n >> 8) & 0xFF);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (const char c : raw) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    be32(out, (b << 16) | a);
    return out;
}

}

std::string PngImage::make(int width, int height, uint32_t seed)
{
    std::string raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    const uint8_t r0 = uint8_t(seed * 37), g0 = uint8_t(seed * 91 + 40), b0 = uint8_t(seed * 13 + 80);
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x) {
            const bool stripe = ((x / 8) + (y / 8)) % 2 == 0;
            raw += char(r0 + (x * 255) / std::max(width, 1));
            raw += char(g0 + (y * 255) / std::max(height, 1));
            raw += char(stripe ? b0 : uint8_t(255 - b0));
        }
    }
    std::string header;
    be32(header, uint32_t(width));
    be32(header, uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}
