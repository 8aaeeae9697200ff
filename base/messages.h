#pragma once
// Message boxes go through this interface so that the window shows them, tests answer
// them without blocking, and the command line prints them.
#include <QString>

namespace lumenra {

// Critical: an error, such as input that cannot be used.
enum class MessageIcon { None, Information, Warning, Critical };

// The title of the program's notices and questions.
inline const QString kNoticeTitle = QStringLiteral("提示");

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a message with an OK button and returns when it has been acknowledged.
    virtual void show(MessageIcon icon, const QString &title, const QString &text) = 0;
};

}  // namespace lumenra
