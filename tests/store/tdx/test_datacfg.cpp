// The data-number configuration datacfg.dat: its records, and the creation of a
// data number with its backup copy and the check of the result.
#include "tdx_fixture.h"

namespace lumenra::store::tdx {
namespace {

// ---- the configuration record ----

TEST(TdxDataConfig, RecordBytesOfTheWorkedCases)
{
    // Number 1, series data, "北向资金", created at 10:07:12: every byte of the record.
    QByteArray expected(60, '\0');
    expected[0] = 0x01;
    expected[4] = 0x01;
    const QByteArray name = Gbk(QStringLiteral("北向资金"));
    expected.replace(8, name.size(), name);
    expected.replace(56, 4, "0712");
    EXPECT_EQ(RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(10, 7, 12)), expected);

    struct Row {
        const char *what;
        int number;
        QByteArray firstTwo;
    } rows[] = {
        {"1 as 01 00", 1, Hex("0100")},
        {"300 as 2C 01", 300, Hex("2C01")},
        {"256 as 00 01, not the bytes of 1", 256, Hex("0001")},
        {"512 as 00 02", 512, Hex("0002")},
        {"255 as FF 00", 255, Hex("FF00")},
        {"65535 as FF FF", 65535, Hex("FFFF")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray rec = RecordBytes(row.number, kTypeString, QStringLiteral("x"), QTime(0, 0, 0));
        EXPECT_EQ(rec.left(2), row.firstTwo);
        EXPECT_EQ(rec.mid(2, 6), QByteArray(6, '\0'));  // reserved, type 0, reserved
        EXPECT_EQ(DecodeDataConfig(rec.constData()).number, row.number);
    }
}

TEST(TdxDataConfig, NameIsCutAtACharacterBoundary)
{
    const QString thirty = QString(30, QChar(0x5317));  // 30 x 北, 60 bytes
    const QByteArray all = Gbk(thirty);
    ASSERT_EQ(all.size(), 60);
    EXPECT_EQ(ConfigNameBytes(thirty), all.left(48));

    // One ASCII letter first: 48 bytes would split a character, so 47 are kept.
    const QByteArray odd = ConfigNameBytes(QStringLiteral("a") + thirty);
    EXPECT_EQ(odd.size(), 47);
    EXPECT_EQ(codec::Decode(odd), QStringLiteral("a") + QString(23, QChar(0x5317)));

    const QByteArray rec = RecordBytes(7, kTypeSeries, thirty, QTime(10, 7, 12));
    EXPECT_EQ(rec.mid(8, 48), all.left(48));
    EXPECT_EQ(rec.mid(56), QByteArray("0712"));
}

TEST(TdxDataConfig, FileDecodesCompleteRecordsIntoKnownItems)
{
    QByteArray file = RecordBytes(3, kTypeString, QStringLiteral("公司简称"), QTime(1, 2, 3)) +
                      RecordBytes(300, kTypeSeries, QStringLiteral("北向资金"), QTime(1, 2, 3));
    file += QByteArray(10, 'x');  // a damaged tail is no item
    const auto records = DecodeDataConfigFile(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(EncodeDataConfigFile(records), file.left(120));
    const auto items = DataItemsOf(records);
    EXPECT_EQ(items[0].name, QStringLiteral("公司简称"));
    EXPECT_EQ(items[0].number, 3);
    EXPECT_EQ(items[0].kindFlag, QStringLiteral("0"));
    EXPECT_EQ(items[1].name, QStringLiteral("北向资金"));
    EXPECT_EQ(items[1].number, 300);
    EXPECT_EQ(items[1].kindFlag, QStringLiteral("1"));
}

TEST_F(TdxTree, CreateAppendsAfterTheExistingItems)
{
    const QByteArray old = seed();
    ASSERT_EQ(known.size(), 3u);

    const CreateOutcome automatic = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), known);
    EXPECT_EQ(automatic.result, 3);
    const QByteArray once = old + RecordBytes(3, kTypeSeries, QStringLiteral("融资余额"), QTime(10, 7, 12));
    EXPECT_EQ(ReadBytes(cfg), once);
    // The backup copy was moved aside once the file checked out.
    EXPECT_FALSE(Exists(backup));
    EXPECT_EQ(ReadBytes(SetAsidePath(program)), old);

    known = DataItemsOf(ReadDataConfig(root).value);
    const CreateOutcome manual = CreateDataNumber(request(QStringLiteral("行业"), kTypeString, 256), known);
    EXPECT_EQ(manual.result, 256);
    EXPECT_EQ(ReadBytes(cfg), once + RecordBytes(256, kTypeString, QStringLiteral("行业"), QTime(10, 7, 12)));
    EXPECT_EQ(ReadDataConfig(root).value.back().number, 256);
}

TEST_F(TdxTree, CreateRefusesTakenNamesAndNumbersWithoutTouchingAnything)
{
    const QByteArray old = seed();
    struct Row {
        const char *what;
        QString name;
        int wanted;
        int expected;
        int type = kTypeSeries;
    } rows[] = {
        {"automatic, name taken", QStringLiteral("北向资金"), -1, 0},
        {"manual, number taken", QStringLiteral("新数据"), 2, 0},
        {"manual number out of range", QStringLiteral("新数据"), 70000, -1},
        {"manual number 0", QStringLiteral("新数据"), 0, -1},
        {"a type that is neither string nor series", QStringLiteral("新数据"), -1, -1, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CreateDataNumber(request(row.name, row.type, row.wanted), known).result, row.expected);
        EXPECT_EQ(ReadBytes(cfg), old);
        EXPECT_FALSE(Exists(backup));
    }
    // The file's own items count even when the caller's list is empty.
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("市盈率"), kTypeSeries, -1), {}).result, 0);
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("新数据"), kTypeSeries, 4), {}).result, 0);
    EXPECT_EQ(ReadBytes(cfg), old);
    // A manual number that is free goes through even when the name is known.
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("北向资金"), kTypeSeries, 5), known).result, 5);
}

TEST_F(TdxTree, CreateOnAMissingFileStartsAtOne)
{
    const CreateOutcome out = CreateDataNumber(request(QStringLiteral("北向资金"), kTypeSeries, -1), {});
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(ReadBytes(cfg), RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(10, 7, 12)));
    EXPECT_FALSE(Exists(SetAsidePath(program)));  // there was nothing to back up
}

TEST_F(TdxTree, AllAutomaticNumbersUsedGivesZero)
{
    std::vector<DataItem> full;
    for (int n = 1; n <= kLastAutoNumber; ++n)
        full.push_back({QString::number(n), n, QStringLiteral("1")});
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("x"), kTypeSeries, -1), full).result, 0);
    EXPECT_FALSE(Exists(cfg));
}

TEST_F(TdxTree, RefusalsSayWhatIsInTheWay)
{
    std::vector<DataItem> full;
    for (int n = 1; n <= kLastAutoNumber; ++n)
        full.push_back({QStringLiteral("d%1").arg(n), n, QStringLiteral("1")});
    const QString emoji = QStringLiteral("北向") + QString::fromUcs4(U"\U0001F600");
    struct Row {
        const char *what;
        QString name;
        int wanted;
        std::vector<DataItem> known;
        CreateRefusal refusal;
        const char *text;
    } rows[] = {
        {"every automatic number used, the name free", QStringLiteral("新数据"), -1, full, CreateRefusal::NoFreeNumber,
         "没有空闲的数据号"},
        {"a name code page 936 cannot hold", emoji, -1, {}, CreateRefusal::NameNotStorable, "无法保存"},
        {"the same with a wanted number", emoji, 7, {}, CreateRefusal::NameNotStorable, "无法保存"},
        {"name taken", QStringLiteral("d5"), -1, full, CreateRefusal::NameTaken, "数据名存在"},
        {"number taken", QStringLiteral("新数据"), 5, full, CreateRefusal::NumberTaken, "数据号 5 已被使用"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const CreateOutcome out = CreateDataNumber(request(row.name, kTypeSeries, row.wanted), row.known);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.refusal, row.refusal);
        const QString text = CreateRefusalText(row.name, out.refusal, row.wanted);
        EXPECT_TRUE(text.startsWith(QStringLiteral("创建失败 ") + row.name));
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.text))) << text.toStdString();
        EXPECT_FALSE(Exists(cfg));
    }
    // A name longer than 48 bytes is reported as stored.
    const CreateOutcome cut = CreateDataNumber(request(QString(30, QChar(0x9F99)), kTypeSeries, -1), {});
    EXPECT_EQ(cut.result, 1);
    EXPECT_EQ(cut.storedName, QString(24, QChar(0x9F99)));
}

TEST_F(TdxTree, ReadersRefuseAFileOfBrokenRecords)
{
    const QByteArray whole = RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(9, 1, 2));
    for (const QByteArray &bytes : {whole + whole.left(16), whole.left(59)}) {
        WriteBytes(cfg, bytes);
        const auto read = ReadDataConfig(root);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.status.code(), ErrorCode::BadFormat);
        EXPECT_TRUE(read.status.message().contains(QString::number(bytes.size())));
    }
    WriteBytes(cfg, QByteArray());
    EXPECT_TRUE(ReadDataConfig(root).ok());
}

TEST_F(TdxTree, AnAppendCutShortByAFullDiskIsUndoneAndExplained)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the file size limit that stands in for a full disk is a POSIX resource limit";
#else
    const QByteArray old = seed();
    // The disk "fills" 16 bytes into the new record; writing the whole old content
    // again would fail as well, so only cutting the file back can undo the append.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(old.size() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CreateOutcome out = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), known);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(ReadBytes(cfg), old);
    EXPECT_EQ(ReadBytes(backup), old);
    const QString why = out.status.message();
    EXPECT_TRUE(why.contains(platform::ErrorText(EFBIG))) << why.toStdString();
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(backup))) << why.toStdString();
    EXPECT_TRUE(ReadDataConfig(root).ok());
#endif
}

TEST_F(TdxTree, FailedBackupChangesNothing)
{
    const QByteArray old = seed();
    // A folder where the backup copy should go cannot be replaced by a file.
    QDir().mkpath(backup + QStringLiteral("/blocked"));
    const CreateOutcome out = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), known);
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(out.status.ok());
    EXPECT_EQ(ReadBytes(cfg), old);
}

TEST_F(TdxTree, WrongResultIsRestoredAndTheBackupKept)
{
    struct Row {
        const char *what;
        QByteArray extra;  // what another writer adds between the append and the check
        qint64 at = -1;    // where it writes it: -1 appends
    } rows[] = {
        {"length no longer a multiple of 60", QByteArray(7, 'x')},
        {"a whole foreign record, length still a multiple of 60", QByteArray(60, 'y')},
        // Cutting the file back cannot undo that: the copy is written back whole.
        {"an old byte overwritten", QByteArray(1, 'z'), 9},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray old = seed();
        CreateRequest r = request(QStringLiteral("融资余额"), kTypeSeries, -1);
        r.pause = [&] {
            QFile f(ToFsPath(cfg));
            ASSERT_TRUE(f.open(row.at < 0 ? QIODevice::Append : QIODevice::ReadWrite));
            if (row.at >= 0) {
                ASSERT_TRUE(f.seek(row.at));
            }
            f.write(row.extra);
        };
        const CreateOutcome out = CreateDataNumber(r, known);
        EXPECT_EQ(out.result, -1);
        EXPECT_TRUE(out.status.message().contains(QStringLiteral("put back as it was"))) << out.status.message().toStdString();
        EXPECT_EQ(ReadBytes(cfg), old);
        EXPECT_EQ(ReadBytes(backup), old);
        QFile::remove(ToFsPath(backup));
    }
}

TEST_F(TdxTree, AWrongNewFileIsSetAside)
{
    // There was no file: the one that did not check out is set aside where TDX does not
    // look, rather than left for it to read.
    CreateRequest r = request(QStringLiteral("融资余额"), kTypeSeries, -1);
    r.pause = [&] {
        QFile f(ToFsPath(cfg));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("xyz");
    };
    const CreateOutcome out = CreateDataNumber(r, {});
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(out.status.ok());
    EXPECT_FALSE(Exists(cfg));
    EXPECT_EQ(ReadBytes(SetAsidePath(program)), RecordBytes(1, kTypeSeries, QStringLiteral("融资余额"), QTime(10, 7, 12)) + "xyz");
}

TEST_F(TdxTree, AFileOfBrokenRecordsGetsNoMisplacedRecord)
{
    // A record appended after a partial one would start off the 60-byte grid: TDX would
    // read garbage for it and for every item after it.
    const QByteArray whole = RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(9, 1, 2));
    struct Row {
        const char *what;
        QByteArray old;
    } rows[] = {
        {"one stray byte after a whole record", whole + QByteArray(1, '\x01')},
        {"a single partial record", whole.left(59)},
        {"a record and a half", whole + whole.left(30)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(cfg, row.old);
        const CreateOutcome out = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), {});
        EXPECT_EQ(out.result, -1);
        EXPECT_FALSE(out.status.ok());
        EXPECT_EQ(ReadBytes(cfg), row.old);
    }
}

TEST_F(TdxTree, ANameIsTakenWhenItWouldBeStoredAsAKnownOne)
{
    // Names are stored cut to 48 bytes and in code page 936; two names that are stored
    // alike would be two items of one name in TDX's list.
    const QString stored = QString(24, QChar(0x9F99)) + QChar(0x7532);  // 24 × 龙 + 甲: 50 bytes
    WriteBytes(cfg, RecordBytes(1, kTypeSeries, stored, QTime(9, 1, 2)) +
                        RecordBytes(2, kTypeSeries, QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b"),
                                    QTime(9, 1, 3)));
    const QByteArray old = ReadBytes(cfg);
    known = DataItemsOf(ReadDataConfig(root).value);
    struct Row {
        const char *what;
        QString name;
        int expected;
    } rows[] = {
        {"differs only beyond the 48-byte cut", QString(24, QChar(0x9F99)) + QChar(0x4E59), 0},
        {"the stored name itself", QString(24, QChar(0x9F99)), 0},
        {"the same character code page 936 lacks, stored as ?", QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b"), 0},
        {"another such character", QStringLiteral("a") + QString::fromUcs4(U"\U0001F601") + QStringLiteral("b"), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CreateDataNumber(request(row.name, kTypeSeries, -1), known).result, row.expected);
        EXPECT_EQ(ReadBytes(cfg), old);
    }
    // A name that differs within the stored bytes is new.
    EXPECT_EQ(CreateDataNumber(request(QString(23, QChar(0x9F99)) + QStringLiteral("乙"), kTypeSeries, -1), known).result,
              3);
}

}  // namespace
}  // namespace lumenra::store::tdx
