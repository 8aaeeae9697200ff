#pragma once
// Helpers shared by the test programs.
#include "base/codec.h"
#include "base/messages.h"

#include <QByteArray>
#include <QString>

#include <ostream>
#include <vector>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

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

}  // namespace lumenra::testing
