#pragma once
// TDX's custom-data configuration file T0002\signals\datacfg.dat: a plain sequence of
// 60-byte records without header, one per data item, and the creation of a new data
// number with a backup copy and a check of the result.
//
// DataConfigRecord, 60 bytes:
//   offset 0   2 bytes  number    data number, unsigned 16-bit little-endian (256 is 00 01)
//   offset 2   2 bytes  reserved  zero
//   offset 4   1 byte   type      0 string data, 1 series data
//   offset 5   3 bytes  reserved  zero
//   offset 8  48 bytes  name      code-page-936 bytes, zero-filled; a longer name is cut at
//                                 a character boundary to at most 48 bytes
//   offset 56  4 bytes  stamp     minute and second of the creation time, ASCII "mmss"
//
// Where these facts come from: the whole layout above is this program's own record as
// it has always written it; TDX reads it back after a restart. Nothing here comes from
// other descriptions of TDX's files; fields TDX may keep beyond these are left alone.
#include "base/result.h"
#include "store/dataitems.h"
#include "store/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>
#include <vector>

namespace lumenra::store::tdx {

inline constexpr int kCfgNumberSize = 2;
inline constexpr int kCfgReserved1Size = 2;
inline constexpr int kCfgTypeSize = 1;
inline constexpr int kCfgReserved2Size = 3;
inline constexpr int kCfgNameSize = 48;
inline constexpr int kCfgStampSize = 4;
inline constexpr int kCfgTypeOffset = kCfgNumberSize + kCfgReserved1Size;
inline constexpr int kCfgNameOffset = kCfgTypeOffset + kCfgTypeSize + kCfgReserved2Size;
inline constexpr int kCfgStampOffset = kCfgNameOffset + kCfgNameSize;
inline constexpr int kDataConfigRecordSize = kCfgStampOffset + kCfgStampSize;
static_assert(kCfgTypeOffset == 4 && kCfgNameOffset == 8 && kCfgStampOffset == 56);
static_assert(kDataConfigRecordSize == 60);

inline constexpr int kTypeString = 0;
inline constexpr int kTypeSeries = 1;
inline constexpr int kFirstAutoNumber = 1;
inline constexpr int kLastAutoNumber = 9999;
inline constexpr int kLastNumber = 65535;

struct DataConfigRecord {
    uint16_t number = 0;
    uint8_t type = 0;
    QByteArray name;   // code-page-936 bytes up to the first zero byte, at most 48
    QByteArray stamp;  // the four stamp bytes as stored
    friend bool operator==(const DataConfigRecord &, const DataConfigRecord &) = default;
};

// The name's code-page-936 bytes cut at a character boundary to at most 48 bytes.
QByteArray ConfigNameBytes(const QString &name);
// "mmss" of the time, e.g. "0712" for 10:07:12.
QByteArray StampBytes(const QTime &time);

// Writes one 60-byte record.
void EncodeDataConfig(const DataConfigRecord &r, char *out);
DataConfigRecord DecodeDataConfig(const char *in);

// Whole file: the complete records; a shorter tail is ignored.
QByteArray EncodeDataConfigFile(const std::vector<DataConfigRecord> &records);
std::vector<DataConfigRecord> DecodeDataConfigFile(QByteArrayView bytes);

// The records of {root}\T0002\signals\datacfg.dat; NotFound for a missing file,
// BadFormat for a file whose length is no whole number of 60-byte records (a cut-off
// record would shift every reader's view of what follows).
[[nodiscard]] Result<std::vector<DataConfigRecord>> ReadDataConfig(const QString &root);
// The known data items of the records: the name, the number and "0" for string data,
// "1" for anything else.
std::vector<DataItem> DataItemsOf(const std::vector<DataConfigRecord> &records);

struct CreateRequest {
    QString root;        // TDX root as typed
    QString programDir;  // where qov.tmp, the set-aside file, lies
    QString name;
    int type = kTypeSeries;
    int wanted = -1;  // -1: the first free number of 1 to 9999; else 1 to 65535
    QTime now = QTime::currentTime();
    // Runs between the append and the check (the window lets pending events through).
    std::function<void()> pause;
};

// Why a request was refused without touching anything (result 0).
enum class CreateRefusal { None, NameTaken, NumberTaken, NoFreeNumber, NameNotStorable };

struct CreateOutcome {
    // The number created (above 0), 0 when the request is refused (see refusal), -1
    // when nothing could be changed safely or the file came out wrong and was restored.
    int result = 0;
    Status status;  // why, when result is -1: the system's reason and where the good copy is
    CreateRefusal refusal = CreateRefusal::None;
    QString storedName;  // the name as the record holds it (cut to 48 bytes), when created
};

// Appends a record for a new data item to datacfg.dat. The name and numbers are
// checked against the known items and the items already in the file; a name code page
// 936 cannot hold is refused. Before the change the file is copied to datacfg_tmp.dat;
// after it the file must be exactly the old bytes followed by the new record, else the
// append is undone by cutting the file back to its old length (which needs no free
// space), or, when the old bytes themselves changed, by putting the copy back.
// The message of a refusal: "创建失败 " + name + what was in the way.
QString CreateRefusalText(const QString &name, CreateRefusal refusal, int wanted);

[[nodiscard]] CreateOutcome CreateDataNumber(const CreateRequest &request, const std::vector<DataItem> &known);

}  // namespace lumenra::store::tdx
