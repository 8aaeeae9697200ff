// The TDX readers on any bytes: datacfg.dat, signal files, blocknew.cfg and .blk texts.
// Input: the bytes of the file, read as each kind in turn.
#include "store/tdx/blocks.h"
#include "store/tdx/datacfg.h"
#include "store/tdx/signals.h"
#include "fuzz_support.h"

#include "base/codec.h"

// Feeds the same bytes to four independent decoders in turn, keeping no state between inputs. The
// binary readers are held to record counts the input can fill; signal records and block codes are
// also encoded again and compared. A broken check aborts, so reaching the return means every one
// held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lumenra;
    using namespace lumenra::store::tdx;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::vector<DataConfigRecord> cfg = DecodeDataConfigFile(bytes);
    // The division rounds down, so a partial record at the end must not be counted; fewer records
    // are accepted.
    LUMENRA_FUZZ_REQUIRE(qsizetype(cfg.size()) <= bytes.size() / kDataConfigRecordSize, "more records than bytes hold");
    (void)DataItemsOf(cfg);

    // Starts at -1 so that a decoder which never sets it fails the checks below, even on empty
    // input.
    qsizetype tail = -1;
    const std::vector<SignalRecord> sigs = DecodeSignalFile(bytes, &tail);
    // Two records and 3 bytes over must give a tail of 3. This also keeps the slices below within
    // the input.
    LUMENRA_FUZZ_REQUIRE(qsizetype(sigs.size()) * kSignalRecordSize + tail == bytes.size(),
                         "records and tail make the file");
    LUMENRA_FUZZ_REQUIRE(tail >= 0 && tail < kSignalRecordSize, "a tail shorter than a record");
    // Signal records go back to the same bytes.
    for (size_t i = 0; i < sigs.size() && i < 64; ++i) {
        char out[kSignalRecordSize];
        EncodeSignal(sigs[i], out);
        LUMENRA_FUZZ_REQUIRE(QByteArrayView(out, kSignalRecordSize) ==
                                 bytes.sliced(qsizetype(i) * kSignalRecordSize, kSignalRecordSize),
                             "a signal record changed on the way back");
    }

    const std::vector<BlockRecord> blocks = DecodeBlockConfig(bytes);
    LUMENRA_FUZZ_REQUIRE(qsizetype(blocks.size()) <= bytes.size() / kBlockRecordSize, "more blocks than bytes hold");

    const QStringList codes = CodesOfBlockText(codec::Decode(bytes));
    for (const QString &c : codes)
        LUMENRA_FUZZ_REQUIRE(c.size() == 6, c.toStdString());
    const QString encoded = EncodeBlockFile(codes);
    LUMENRA_FUZZ_REQUIRE(encoded.count(QStringLiteral("\r\n")) == codes.size(), "one line per code");
    return 0;
}
