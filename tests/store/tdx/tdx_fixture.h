/*
 * Builds a scratch TDX folder tree and encoded configuration records for the tests of the TDX
 * store. A test usually calls seed() to write datacfg.dat and fill known, makes a CreateRequest
 * with request(), and passes both to the creation code. known is a copy taken at that moment, so a
 * test that changes the file must read it again.
 */
#pragma once
// The TDX tests' shared pieces: the worked configuration record and a scratch TDX tree
// (root with T0002\signals, a program folder) with a seeded datacfg.dat.
#include "../store_fixture.h"

#include "base/codec.h"
#include "base/platform/errors.h"
#include "store/backup.h"
#include "store/tdx/blocks.h"
#include "store/tdx/datacfg.h"
#include "store/tdx/files.h"
#include "store/tdx/import.h"
#include "store/tdx/signals.h"
#include "store/tdx/text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>
#include <map>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace lumenra::store::tdx {

using lumenra::store::testing::Exists;
using lumenra::store::testing::FilesBelow;
using lumenra::store::testing::Gbk;
using lumenra::store::testing::ReadBytes;
using lumenra::store::testing::RecordingHost;
using lumenra::store::testing::WriteBytes;

using Snapshot = std::map<QString, QByteArray>;


inline QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

inline QByteArray RecordBytes(int number, int type, const QString &name, const QTime &time)
{
    DataConfigRecord r;
    // Narrowed to 16 bits without a check: 300 fits, but 70000 would be stored as 4464.
    r.number = uint16_t(number);
    r.type = uint8_t(type);
    r.name = ConfigNameBytes(name);
    r.stamp = StampBytes(time);
    // The encoder writes into this buffer, so it must have the full record size beforehand.
    QByteArray out(kDataConfigRecordSize, '\0');
    EncodeDataConfig(r, out.data());
    return out;
}

// ---- files under a scratch TDX tree ----

class TdxTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/tdx");
        program = tmp.path() + QStringLiteral("/prog/");
        QDir().mkpath(root + QStringLiteral("/T0002/signals"));
        QDir().mkpath(program);
        // Only the paths are set here; no configuration file exists until a test or seed() writes
        // one.
        cfg = DataConfigPath(root);
        backup = DataConfigBackupPath(root);
    }

    CreateRequest request(const QString &name, int type, int wanted)
    {
        CreateRequest r;
        r.root = root;
        r.programDir = program;
        r.name = name;
        r.type = type;
        // -1 asks for an automatic number; another value is the number wanted.
        r.wanted = wanted;
        // A fixed time makes the record bytes predictable: 10:07:12 is stamped as "0712".
        r.now = QTime(10, 7, 12);
        return r;
    }

    // A configuration file holding items 1, 2 and 4; the known items read from it.
    QByteArray seed()
    {
        // Number 3 is left free, so an automatic creation gets 3 and not 5.
        const QByteArray old = RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(9, 1, 2)) +
                               RecordBytes(2, kTypeString, QStringLiteral("公司简称"), QTime(9, 1, 3)) +
                               RecordBytes(4, kTypeSeries, QStringLiteral("市盈率"), QTime(9, 1, 4));
        WriteBytes(cfg, old);
        known = DataItemsOf(ReadDataConfig(root).value);
        return old;
    }

    QTemporaryDir tmp;
    QString root, program, cfg, backup;
    std::vector<DataItem> known;
};

}  // namespace lumenra::store::tdx
