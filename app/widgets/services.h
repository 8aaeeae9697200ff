#pragma once
// Services the collection windows ask the user or the system through, so that the
// windows run in tests without blocking: Yes/No questions, input boxes, and the
// shell's "open" action for files and web addresses.
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace lumenra::app {

class Questions {
public:
    virtual ~Questions() = default;
    // A question with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
};

class InputBoxes {
public:
    virtual ~InputBoxes() = default;
    // An input box preset with preset; nothing when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset) = 0;
};

class Opener {
public:
    virtual ~Opener() = default;
    // Hands a checked file or web address to the system's default program.
    virtual void open(const QUrl &target) = 0;
};

// What "外部打开" and the help button may open: an existing regular file (not a link)
// with the extension .txt, .csv, .htm or .html, or an address whose scheme is http or
// https. Anything else gives nothing and a reason.
std::optional<QUrl> SafeOpenTarget(const QString &target, QString *reason = nullptr);
inline const QString kRefusedOpenMessage = QStringLiteral("只能打开文本文件（.txt .csv .htm .html）或 http/https 网址：");

class QtQuestions : public Questions {
public:
    explicit QtQuestions(QWidget *parent) : parent_(parent) {}
    bool askYesNo(const QString &title, const QString &text) override;

private:
    QWidget *parent_;
};

class QtInputBoxes : public InputBoxes {
public:
    explicit QtInputBoxes(QWidget *parent) : parent_(parent) {}
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset) override;

private:
    QWidget *parent_;
};

class QtOpener : public Opener {
public:
    void open(const QUrl &target) override;
};

}  // namespace lumenra::app
