// The string importer on a random input file and a random .str file.
//
// Input layout: byte 0 flags (bit 0: a .str file exists; bits 1-3 all set: it starts
// with 99,990 + byte 1 % 21 generated codes, near the limit of 100,000; bit 4: the
// SelfData folder is missing), bytes 2-3 the little-endian length of the random .str
// bytes that follow (cut to what is there), then the input file.
//
// After each import:
//   - no file but the .str file is left, and no folder is created,
//   - the .str file holds whole 256-byte records, at most 100,000 of them, each code
//     field zero-filled after the code and each text field ending in a zero byte,
//   - a failure leaves the .str file as it was,
//   - an import keeps the stored codes first, in their order, then the new codes in
//     order of first appearance, one record per code, each with the last text given;
//     when every code fits the 12-byte field this is checked record by record,
//   - importing the same input again changes nothing,
//   - the outcome agrees with the log.
#include "fuzz_support.h"
#include "store/inputtext.h"


#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using namespace lumenra;
using namespace lumenra::fuzz;
using store::kStringCodeSize;
using store::kStringRecordSize;
using store::kStringTextSize;

namespace {

const QString kName = QStringLiteral("公司简称");
constexpr size_t kMaxRecords = 100000;

struct Record {
    std::string code;  // without zero bytes
    std::string text;  // up to the first zero byte
};

std::vector<Record> DecodeStringFile(const std::string &bytes)
{
    std::vector<Record> out;
    for (size_t at = 0; at + kStringRecordSize <= bytes.size(); at += kStringRecordSize) {
        Record r;
        for (int i = 0; i < kStringCodeSize; ++i)
            if (bytes[at + size_t(i)] != 0)
                r.code += bytes[at + size_t(i)];
        const std::string field = bytes.substr(at + kStringCodeSize, kStringTextSize);
        r.text = field.substr(0, field.find('\0'));
        out.push_back(std::move(r));
    }
    return out;
}

// Generated stored records, the most that any input asks for, built once.
const std::string &GeneratedStore()
{
    static const std::string bytes = [] {
        std::string out((kMaxRecords + 20) * kStringRecordSize, '\0');
        char code[16];
        for (size_t i = 0; i < kMaxRecords + 20; ++i) {
            std::snprintf(code, sizeof code, "Z%07zu", i);
            std::copy_n(code, 8, out.begin() + std::ptrdiff_t(i * kStringRecordSize));
            out[i * kStringRecordSize + kStringCodeSize] = 't';
        }
        return out;
    }();
    return bytes;
}

// Whole records, at most 100,000, code fields zero-filled after the code, text fields
// ending in a zero byte.
std::vector<Record> CheckStringFile(const fs::path &path)
{
    const std::string bytes = ReadFile(path);
    LUMENRA_FUZZ_REQUIRE(bytes.size() % kStringRecordSize == 0,
                         path.string() + " holds a partial record: " + std::to_string(bytes.size()) + " bytes");
    const size_t count = bytes.size() / kStringRecordSize;
    LUMENRA_FUZZ_REQUIRE(count <= kMaxRecords, "the .str file holds " + std::to_string(count) + " records");
    for (size_t k = 0; k < count; ++k) {
        const char *rec = bytes.data() + k * kStringRecordSize;
        const char *nul = std::find(rec, rec + kStringCodeSize, '\0');
        LUMENRA_FUZZ_REQUIRE(std::all_of(nul, rec + kStringCodeSize, [](char c) { return c == 0; }),
                             "record " + std::to_string(k + 1) + ": a zero byte inside the code field");
        LUMENRA_FUZZ_REQUIRE(rec[kStringRecordSize - 1] == 0,
                             "record " + std::to_string(k + 1) + ": the text fills its field to the last byte");
    }
    return DecodeStringFile(bytes);
}

// The slots an import must produce when no code is longer than the 12-byte field:
// stored codes in stored order (last text wins), then the input's in order of first
// appearance. nullopt when some code is longer or the input is UTF-8 (converted).
struct Expected {
    std::vector<std::string> codes;
    std::unordered_map<std::string, std::string> text;
};

std::optional<Expected> ExpectedSlots(const std::vector<Record> &stored, const std::string &input, bool skipFirst)
{
    if (!TakenAsItIs(input) || (input.size() >= 3 && input.compare(0, 3, "\xEF\xBB\xBF") == 0))
        return std::nullopt;
    Expected e;
    auto put = [&e](const std::string &code, const std::string &text) {
        if (!e.text.count(code))
            e.codes.push_back(code);
        e.text[code] = text;
    };
    for (const Record &r : stored)
        put(r.code, r.text);
    size_t start = 0;
    for (bool first = true;; first = false) {
        const size_t crlf = input.find("\r\n", start);
        const std::string piece = input.substr(start, crlf == std::string::npos ? std::string::npos : crlf - start);
        const size_t tab = piece.find('\t');
        if (tab != std::string::npos && !(first && skipFirst)) {
            std::string code = piece.substr(0, tab);
            code.erase(std::remove(code.begin(), code.end(), '\0'), code.end());
            // Codes as the series read them; the suffix form is stored prefixed.
            const QByteArray bytes = QByteArray::fromStdString(code);
            if (!store::detail::ReadCode(bytes, false).ok()) {
                if (crlf == std::string::npos)
                    break;
                start = crlf + 2;
                continue;
            }
            if (const QByteArray prefixed = store::detail::PrefixedCode(bytes); !prefixed.isEmpty())
                code = prefixed.toStdString();
            if (code.size() > size_t(kStringCodeSize))
                return std::nullopt;
            const size_t tab2 = piece.find('\t', tab + 1);
            put(code, piece.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1));
        }
        if (crlf == std::string::npos)
            break;
        start = crlf + 2;
    }
    return e;
}

// Whether the file's records are the expected slots. A stored text is cut to 242
// bytes (243 when a double-byte character straddles the limit); a text given by the
// input is compared up to its first zero byte, as a reader of the record sees it.
bool Matches(const std::vector<Record> &got, const Expected &e, std::string &why)
{
    if (got.size() != e.codes.size()) {
        why = "expected " + std::to_string(e.codes.size()) + " records, found " + std::to_string(got.size());
        return false;
    }
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].code != e.codes[i]) {
            why = "record " + std::to_string(i + 1) + " has code \"" + got[i].code + "\", expected \"" + e.codes[i] +
                  "\"";
            return false;
        }
        std::string want = e.text.at(e.codes[i]);
        want = want.substr(0, want.find('\0'));
        const std::string &text = got[i].text;
        const bool prefix = want.compare(0, text.size(), text) == 0 && text.size() <= want.size();
        if (!prefix || (text.size() != want.size() && text.size() < 242) || text.size() > 243) {
            why = "record " + std::to_string(i + 1) + " (" + e.codes[i] + ") has a text of " +
                  std::to_string(text.size()) + " bytes that is not the given one cut to 242 bytes";
            return false;
        }
    }
    return true;
}

bool HasAsciiDigit(const std::string &s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return -1;
    const uint8_t flags = data[0];
    const bool storeExists = flags & 1;
    const bool nearLimit = storeExists && (flags & 0x0E) == 0x0E;
    const bool noSelfData = flags & 0x10;
    const size_t strLength = std::min<size_t>(data[2] | (size_t(data[3]) << 8), size - 4);
    const std::string randomStore(reinterpret_cast<const char *>(data) + 4, strLength);
    const std::string input(reinterpret_cast<const char *>(data) + 4 + strLength, size - 4 - strLength);

    Scratch &scratch = Scratch::get();
    scratch.reset();
    const fs::path str = scratch.selfData() / (kName.toStdString() + ".str");
    std::string before;
    if (noSelfData) {
        fs::remove_all(scratch.selfData().parent_path());
    } else if (storeExists) {
        if (nearLimit)
            before = GeneratedStore().substr(0, (kMaxRecords - 10 + data[1] % 21) * kStringRecordSize);
        before += randomStore;
        WriteFile(str, before);
    }
    WriteFile(scratch.input(), input);

    const QString root = Q(scratch.root());
    QuietSink sink;
    const store::ImportOutcome outcome = store::字符串导入(root, kName, Q(scratch.input()), sink);
    CheckOutcomeAgreesWithLog(outcome, sink, QStringLiteral("导入成功"), QStringLiteral("错误"),
                              QStringLiteral("导入失败"));

    const auto stray = StrayFiles(scratch.root(), [&](const fs::path &p) { return p == str; });
    LUMENRA_FUZZ_REQUIRE(stray.empty(), "files left beside the store file:\n" + PathList(stray));
    if (noSelfData) {
        LUMENRA_FUZZ_REQUIRE(outcome.failed(), "imported without a SelfData folder");
        LUMENRA_FUZZ_REQUIRE(!fs::exists(scratch.selfData().parent_path()), "a folder was created");
        return 0;
    }

    if (outcome.failed()) {
        // (A missing file reads as empty: it may be left missing or empty.)
        LUMENRA_FUZZ_REQUIRE(ReadFile(str) == before, "a failed import changed the .str file");
        return 0;
    }
    // A file from which no record is stored leaves the store file as it was.
    if (outcome.kind == store::ImportOutcome::Kind::NothingToImport) {
        LUMENRA_FUZZ_REQUIRE(ReadFile(str) == before, "an import that stored nothing changed the .str file");
        return 0;
    }
    const auto expectedKind = outcome.kind;
    const std::vector<Record> records = CheckStringFile(str);

    // One record per code, the stored ones first in their order.
    std::unordered_set<std::string> codes;
    codes.reserve(records.size());
    for (const Record &r : records)
        LUMENRA_FUZZ_REQUIRE(codes.insert(r.code).second, "two records with the code \"" + r.code + "\"");
    const std::vector<Record> storedRecords = DecodeStringFile(before);
    std::vector<std::string> storedCodes;
    std::unordered_set<std::string> seen;
    for (const Record &r : storedRecords)
        if (seen.insert(r.code).second)
            storedCodes.push_back(r.code);
    LUMENRA_FUZZ_REQUIRE(records.size() >= storedCodes.size(), "stored codes were lost");
    for (size_t i = 0; i < storedCodes.size(); ++i)
        LUMENRA_FUZZ_REQUIRE(records[i].code == storedCodes[i],
                             "stored code \"" + storedCodes[i] + "\" is not at record " + std::to_string(i + 1));

    // Record by record when no code had to be cut. A first line whose code holds no
    // digit may be taken as a header and skipped.
    const size_t firstTab = input.find('\t');
    const size_t firstBreak = input.find("\r\n");
    const bool firstMayBeHeader =
        firstTab != std::string::npos && firstTab < firstBreak && !HasAsciiDigit(input.substr(0, firstTab));
    if (const auto expected = ExpectedSlots(storedRecords, input, false)) {
        std::string why, whySkipped;
        bool ok = Matches(records, *expected, why);
        if (!ok && firstMayBeHeader)
            ok = Matches(records, *ExpectedSlots(storedRecords, input, true), whySkipped);
        LUMENRA_FUZZ_REQUIRE(ok, why);
    }

    // The same input once more leaves the file as it is.
    const std::string after = ReadFile(str);
    QuietSink again;
    const store::ImportOutcome second = store::字符串导入(root, kName, Q(scratch.input()), again);
    LUMENRA_FUZZ_REQUIRE(second.kind == expectedKind,
                         "the second import of the same input did not succeed:\n" + again.dump());
    LUMENRA_FUZZ_REQUIRE(ReadFile(str) == after, "the second import of the same input changed the .str file");
    return 0;
}
