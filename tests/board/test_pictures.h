// A throw-away resource tree for tests: real (tiny, solid) PNG pictures of
// chosen sizes under <root>/res/, so sizes that matter do not depend on the
// generated art. Header only: the board, numbers and props tests share it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testpics {

// Writes valid PNG files without an image library and keeps them in a temporary resource
// directory. solidPng lays out the header and raw rows, zlibStored wraps the rows in an
// uncompressed zlib stream, and putChunk frames each part with its length and the checksum from
// crc32. ResourceTree owns the directory: addPicture and addFile place files below its res/
// folder, and its destructor deletes everything, so it must outlive whatever still reads from
// root().
inline uint32_t crc32(const unsigned char* data, std::size_t size, uint32_t crc = 0) {
    // Built once, on the first call: entry n is the remainder of the single byte n, so the loop
    // below handles a byte per lookup instead of a bit.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets an earlier result be passed as crc to continue over further
    // data.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG fields and the zlib checksum require.
inline void putU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// The length counts only the data, but the checksum covers the type as well, hence the joined
// body. The type must have at least four characters.
inline void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, crc32(body.data(), body.size()));
}

// Uncompressed ("stored") deflate blocks inside a zlib stream.
inline std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> out = {0x78, 0x01};
    std::size_t pos = 0;
    // Runs at least once, so empty input still yields the final block that the stream needs.
    do {
        // A stored block has a 16-bit length: 70000 bytes become blocks of 65535 and 4465, and
        // only the second is marked last.
        std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0);
        // The length and its complement go low byte first, unlike the numbers written by putU32.
        out.push_back(static_cast<unsigned char>(len & 0xff));
        out.push_back(static_cast<unsigned char>(len >> 8));
        out.push_back(static_cast<unsigned char>(~len & 0xff));
        out.push_back(static_cast<unsigned char>((~len >> 8) & 0xff));
        out.insert(out.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + len));
        pos += len;
    } while (pos < raw.size());
    // Adler-32 over the raw bytes, not the blocks. Reducing at each step keeps both sums within 16
    // bits.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putU32(out, (b << 16) | a);
    return out;
}

// A solid RGBA picture.
inline std::vector<unsigned char> solidPng(int width, int height, uint32_t rgba = 0x3080c0ffu) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<unsigned char> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    // Eight bits per channel and colour type 6, RGBA, followed by the default compression, filter
    // and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(png, "IHDR", header);
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        // Every row starts with a filter byte; 0 means the pixels follow unchanged. A 2 by 1
        // picture thus has 1 + 8 raw bytes.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            for (int shift = 24; shift >= 0; shift -= 8) raw.push_back(static_cast<unsigned char>(rgba >> shift));
        }
    }
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", {});
    return png;
}

// A fresh temporary directory holding res/, removed again on destruction.
class ResourceTree {
public:
    ResourceTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fz-test-res-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy
        // of the pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        root_ = mkdtemp(name.data());
        std::filesystem::create_directories(root_ + "/res");
    }
    ~ResourceTree() {
        // The overload with an error code doesn't throw on a failed removal, which would be fatal
        // in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Two copies would both delete the same directory.
    ResourceTree(const ResourceTree&) = delete;
    ResourceTree& operator=(const ResourceTree&) = delete;

    void addPicture(const std::string& relativePath, int width, int height) {
        std::vector<unsigned char> png = solidPng(width, height);
        addFile(relativePath, std::string(png.begin(), png.end()));
    }
    // The path is relative to res/; an absolute one would replace the root altogether. Missing
    // folders are created and an existing file is overwritten.
    void addFile(const std::string& relativePath, const std::string& content) {
        std::filesystem::path path = std::filesystem::path(root_) / "res" / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // The directory that holds res/, as the runtime wants it.
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

}  // namespace testpics
