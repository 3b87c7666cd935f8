/*
 * Builds a PNG in memory: make paints the rows, compresses them and wraps them in the header, data
 * and end chunks. The same size and seed paint the same pixels.
 */
#include "PngImage.h"

#include <zlib.h>

namespace {

void be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    be32(png, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so it starts after the length
    // field.
    const size_t start = png.size();
    png += type;
    png += data;
    be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + start), uInt(png.size() - start))));
}

// The image data as one zlib stream; speed over size, as every answer draws its image anew.
std::string deflated(const std::string& raw)
{
    // compressBound gives the worst case; compress2 then sets size to the bytes really written,
    // and the resize cuts the rest.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

}

std::string PngImage::make(int width, int height, uint32_t seed)
{
    std::string raw;
    // A row is one filter byte plus 3 bytes a pixel: 301 bytes at a width of 100.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    // The casts keep the low byte: seed 10 gives 370, 950 and 210, stored as 114, 182 and 210.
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
    // The explicit length keeps the NUL bytes, which would otherwise end the string early.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", deflated(raw));
    chunk(png, "IEND", "");
    return png;
}
