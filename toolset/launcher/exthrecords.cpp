#include "exthrecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kPalmHeader = 78;
constexpr size_t kRecordEntry = 8;
constexpr uint32_t kKf8Start = 121;
constexpr uint32_t kHasExth = 0x40;

// Offsets in record 0: the PalmDOC header takes 16 bytes, the MOBI header
// follows with its length at 20, the place of the book's full name at 84,
// the language's locale code at 92 and the EXTH flags at 128.
constexpr size_t kMobiLength = 20;
constexpr size_t kFullNameOffset = 84;
constexpr size_t kLocale = 92;
constexpr size_t kExthFlags = 128;

uint32_t readBig(const Bytes &data, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | data[at + size_t(i)];
    return value;
}

void writeBig(Bytes &data, size_t at, uint32_t value)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        data[at + size_t(i)] = (unsigned char)(value & 0xFF);
}

// Where a MOBI header's EXTH block starts and ends, or nothing.
std::optional<std::pair<size_t, size_t>> exthBlock(const Bytes &record)
{
    if (record.size() < kExthFlags + 4 || readBig(record, 16, 4) != 0x4D4F4249) // "MOBI"
        return std::nullopt;
    const size_t exth = 16 + readBig(record, kMobiLength, 4);
    if (!(readBig(record, kExthFlags, 4) & kHasExth) || exth + 12 > record.size()
        || readBig(record, exth, 4) != 0x45585448) // "EXTH"
        return std::nullopt;
    const size_t exthEnd = exth + readBig(record, exth + 4, 4);
    if (exthEnd > record.size())
        return std::nullopt;
    return std::make_pair(exth, exthEnd);
}

// The record number of the KF8 header that record 0 names (EXTH 121).
std::optional<size_t> kf8Header(const Bytes &record)
{
    const auto block = exthBlock(record);
    for (size_t at = block ? block->first + 12 : 0; block && at + 12 <= block->second;) {
        const size_t length = readBig(record, at + 4, 4);
        if (length < 8)
            break;
        if (readBig(record, at, 4) == kKf8Start && length == 12)
            return readBig(record, at + 8, 4);
        at += length;
    }
    return std::nullopt;
}

// A header record without the records of those types (as it is when it has
// none), or nothing when it is not laid out as a MOBI header with EXTH.
std::optional<Bytes> withoutRecords(const Bytes &record, const std::vector<uint32_t> &types)
{
    const auto block = exthBlock(record);
    if (!block)
        return std::nullopt;
    const auto [exth, exthEnd] = *block;
    const size_t nameAt = readBig(record, kFullNameOffset, 4);
    if (nameAt < exthEnd || nameAt > record.size())
        return std::nullopt;
    Bytes kept;
    uint32_t keptCount = 0;
    bool removed = false;
    for (size_t at = exth + 12; at < exthEnd;) {
        if (at + 8 > exthEnd)
            return std::nullopt;
        const uint32_t type = readBig(record, at, 4);
        const size_t length = readBig(record, at + 4, 4);
        if (length < 8 || at + length > exthEnd)
            return std::nullopt;
        if (std::find(types.begin(), types.end(), type) != types.end()) {
            removed = true;
        } else {
            kept.insert(kept.end(), record.begin() + long(at), record.begin() + long(at + length));
            ++keptCount;
        }
        at += length;
    }
    const bool language = std::find(types.begin(), types.end(), ExthLanguage) != types.end();
    if (!removed && !(language && readBig(record, kLocale, 4) != 0))
        return record;
    // The block keeps calibre's form: header, entries, then one to four
    // bytes of padding to a multiple of four before the full name.
    Bytes result(record.begin(), record.begin() + long(exth) + 12);
    writeBig(result, exth + 4, uint32_t(12 + kept.size()));
    writeBig(result, exth + 8, keptCount);
    result.insert(result.end(), kept.begin(), kept.end());
    result.insert(result.end(), 4 - (12 + kept.size()) % 4, 0);
    writeBig(result, kFullNameOffset, uint32_t(result.size()));
    if (language)
        writeBig(result, kLocale, 0); // neutral
    result.insert(result.end(), record.begin() + long(nameAt), record.end());
    return result;
}

} // namespace

bool removeExthRecords(const std::string &bookPath, const std::vector<uint32_t> &types)
{
    // Read in one go: a book of page pictures runs to tens of megabytes,
    // which a character iterator takes a good part of a second over.
    std::ifstream in(bookPath, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    Bytes file(size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(file.data()), std::streamsize(file.size())))
        return false;
    if (file.size() < kPalmHeader || std::string(file.begin() + 60, file.begin() + 68) != "BOOKMOBI")
        return false;
    const size_t count = readBig(file, 76, 2);
    const size_t tableEnd = kPalmHeader + count * kRecordEntry;
    if (count < 1 || file.size() < tableEnd)
        return false;
    std::vector<size_t> starts;
    for (size_t i = 0; i < count; ++i)
        starts.push_back(readBig(file, kPalmHeader + i * kRecordEntry, 4));
    starts.push_back(file.size());
    if (starts[0] < tableEnd)
        return false;
    std::vector<Bytes> records;
    for (size_t i = 0; i < count; ++i) {
        if (starts[i] > starts[i + 1])
            return false;
        records.emplace_back(file.begin() + long(starts[i]), file.begin() + long(starts[i + 1]));
    }

    // A joint file (MOBI 6 and KF8) has a second header after the record
    // "BOUNDARY", which record 0 names.
    std::vector<size_t> headers { 0 };
    if (const std::optional<size_t> kf8 = kf8Header(records[0]);
        kf8 && *kf8 > 0 && *kf8 < count && records[*kf8 - 1] == Bytes { 'B', 'O', 'U', 'N', 'D', 'A', 'R', 'Y' })
        headers.push_back(*kf8);
    bool changed = false;
    for (const size_t index : headers) {
        std::optional<Bytes> edited = withoutRecords(records[index], types);
        if (!edited)
            return false;
        changed = changed || *edited != records[index];
        records[index] = std::move(*edited);
    }
    if (!changed)
        return true;

    Bytes book(file.begin(), file.begin() + long(starts[0]));
    size_t at = starts[0];
    for (size_t i = 0; i < count; ++i) {
        writeBig(book, kPalmHeader + i * kRecordEntry, uint32_t(at));
        at += records[i].size();
    }
    for (const Bytes &record : records)
        book.insert(book.end(), record.begin(), record.end());

    const std::string temporary = bookPath + ".exth" + std::to_string(getpid());
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(book.data()), std::streamsize(book.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), bookPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
