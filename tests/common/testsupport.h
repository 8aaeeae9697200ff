#pragma once
// Helpers shared by the test programs.
#include "base/codec.h"
#include "base/fspath.h"
#include "base/messages.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#include <unistd.h>
#endif

// Readable Qt strings and bytes in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toPercentEncoding(" ", "").toStdString() << '"'; }
QT_END_NAMESPACE

namespace lumenra::testing {

// True when this Windows program runs under Wine (whose ntdll exports wine_get_version),
// for the few tests that meet a limit of Wine rather than of Windows.
inline bool RunningUnderWine()
{
#ifdef Q_OS_WIN
    return QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

struct ShownMessage {
    MessageIcon icon;
    QString title;
    QString text;
};

// Answers every message box at once and keeps what it showed.
class RecordingMessages : public MessageBoxes {
public:
    void show(MessageIcon icon, const QString &title, const QString &text) override
    {
        shown.push_back({icon, title, text});
    }
    std::vector<ShownMessage> shown;
};

// Code-page-936 bytes of a text, as users' tools write their files.
inline QByteArray Gbk(const QString &text) { return codec::Encode(text); }

// Writes the bytes as the file's whole content, making its folder first (backslashes
// separate folders too); a failure fails the current test.
inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    const QString fsPath = ToFsPath(path);
    QDir().mkpath(QFileInfo(fsPath).absolutePath());
    QFile f(fsPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

inline void WriteGbk(const QString &path, const QString &text) { WriteBytes(path, Gbk(text)); }

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString &path)
{
    QFile f(ToFsPath(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Every file below folder, hidden ones too, with its bytes, by its path relative to folder.
inline std::map<QString, QByteArray> FilesBelow(const QString &folder)
{
    std::map<QString, QByteArray> files;
    const QString base = ToFsPath(folder);
    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(base).relativeFilePath(path)] = ReadBytes(path);
    }
    return files;
}

// The file's bytes, or "<missing>" when it cannot be read (so that a missing file and an
// empty one differ in a comparison).
inline QByteArray ReadBytesOrMissing(const QString &path)
{
    QFile f(ToFsPath(path));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

#ifndef Q_OS_WIN
// Makes file access checks run as an unprivileged user while it lives, so that a file
// without read permission is really unreadable even when the tests run as root.
class UnprivilegedFileAccess {
public:
    UnprivilegedFileAccess()
    {
#ifdef Q_OS_LINUX
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            ::setfsgid(65534);
            dropped_ = true;
        }
#endif
    }
    ~UnprivilegedFileAccess()
    {
#ifdef Q_OS_LINUX
        if (dropped_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
#endif
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

private:
    bool dropped_ = false;
};
#endif

}  // namespace lumenra::testing
