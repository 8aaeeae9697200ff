#pragma once
// Small helpers shared by the base tests: raw file bytes in and out of a temporary folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#include <unistd.h>
#endif

namespace lumenra::testing {

inline void PutBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray GetBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// A fresh temporary folder per test.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QStringList entries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir_;
};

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

// Readable failure output for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toPercentEncoding(" ", "").toStdString() << '"'; }
QT_END_NAMESPACE
