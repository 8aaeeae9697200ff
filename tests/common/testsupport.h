#pragma once
// Helpers shared by the test programs.
#include "base/codec.h"
#include "base/messages.h"

#include <QByteArray>
#include <QString>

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
