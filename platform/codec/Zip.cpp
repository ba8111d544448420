#include "platform/codec/Zip.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>

namespace mirvella::codec {

namespace {

constexpr const char* kEntryName = "packed.dat";

// Appends what `read` yields in chunks (libzip's read contract: bytes read, 0 at the end,
// negative on error) to out. Returns false on a read error or when out would pass maxBytes.
template <typename Read> bool ReadChunks(Read read, std::vector<uint8_t>& out, size_t maxBytes)
{
    uint8_t chunk[16384];
    for (;;) {
        zip_int64_t got = read(chunk, sizeof chunk);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (out.size() + static_cast<size_t>(got) > maxBytes)
            return false;
        out.insert(out.end(), chunk, chunk + got);
    }
}

// Reads the whole of an opened source into bytes. Returns false on a read error.
bool ReadSource(zip_source_t* source, std::vector<uint8_t>& out)
{
    if (zip_source_open(source) < 0)
        return false;
    bool ok = ReadChunks(
        [source](uint8_t* chunk, size_t size) { return zip_source_read(source, chunk, size); }, out,
        SIZE_MAX);
    zip_source_close(source);
    return ok;
}

} // namespace

// The archive is built in a growable in-memory source that survives zip_close(), so its bytes
// can be read back. Every failure is logged with libzip's message.
std::optional<std::vector<uint8_t>> Zip(std::span<const uint8_t> data)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        std::fprintf(stderr, "zip: %s\n", zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fprintf(stderr, "zip: %s\n", zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(target);
        return std::nullopt;
    }
    zip_error_fini(&error);
    zip_source_keep(target); // still ours after zip_close / zip_discard

    auto fail = [&](const char* what) -> std::optional<std::vector<uint8_t>> {
        std::fprintf(stderr, "zip: %s: %s\n", what, zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    };

    // The entry reads straight from the caller's bytes, which outlive zip_close() below.
    zip_source_t* content
        = zip_source_buffer(archive, data.empty() ? nullptr : data.data(), data.size(), 0);
    if (!content)
        return fail("cannot wrap the data");
    zip_int64_t index = zip_file_add(archive, kEntryName, content, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(content);
        return fail("cannot add the entry");
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0)
        return fail("cannot choose Deflate");
    if (zip_close(archive) < 0)
        return fail("cannot write the archive");

    std::vector<uint8_t> out;
    bool ok = ReadSource(target, out);
    zip_source_free(target);
    if (!ok) {
        std::fprintf(stderr, "zip: cannot read the written archive back\n");
        return std::nullopt;
    }
    return out;
}

// Reads the first entry in chunks and stops one byte past the limit, so a declared size that
// lies cannot make it allocate more than limits.maxBytes. libzip checks the CRC at the end of
// the entry and reports a mismatch as a read error.
std::optional<std::vector<uint8_t>> Unzip(std::span<const uint8_t> data, const UnzipLimits& limits)
{
    if (data.empty())
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return std::nullopt;
    }

    std::optional<std::vector<uint8_t>> result;
    zip_int64_t entries = zip_get_num_entries(archive, 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (entries >= 1 && static_cast<zip_uint64_t>(entries) <= limits.maxEntries
        && zip_stat_index(archive, 0, 0, &stat) == 0
        && (!(stat.valid & ZIP_STAT_SIZE) || stat.size <= limits.maxBytes)) {
        if (zip_file_t* file = zip_fopen_index(archive, 0, 0)) {
            std::vector<uint8_t> out;
            if (stat.valid & ZIP_STAT_SIZE)
                out.reserve(static_cast<size_t>(stat.size));
            bool ok = ReadChunks(
                [file](uint8_t* chunk, size_t size) { return zip_fread(file, chunk, size); }, out,
                limits.maxBytes);
            zip_fclose(file);
            if (ok && (!(stat.valid & ZIP_STAT_SIZE) || out.size() == stat.size))
                result = std::move(out);
        }
    }
    zip_discard(archive); // also frees the source
    return result;
}

} // namespace mirvella::codec
