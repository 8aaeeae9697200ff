#pragma once
// Helpers shared by the window tests: files in code page 936 in a temporary folder,
// dialogs that answer at once from a script, and file-manager drops.
#include "../common/testsupport.h"
#include "app/widgets/dialogs.h"
#include "store/listentry.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

namespace lumenra::testing {

// Answers every dialog of the windows at once and keeps what it was shown and asked: a
// question gets the next of the prepared answers (否 when none is left), an input box
// the next prepared text (cancelled when none is left), a file choice the prepared path.
class ScriptedDialogs : public app::Dialogs {
public:
    struct Question {
        QString title;
        QString text;
        app::DefaultAnswer preset;
    };
    struct Input {
        QString title;
        QString prompt;
        QString preset;
        std::optional<QPoint> topLeft;
    };

    void show(MessageIcon icon, const QString &title, const QString &text) override
    {
        shown.push_back({icon, title, text});
    }
    bool askYesNo(const QString &title, const QString &text, app::DefaultAnswer preset) override
    {
        asked.push_back({title, text, preset});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &preset,
                                 std::optional<QPoint> topLeft) override
    {
        inputs.push_back({title, prompt, preset, topLeft});
        if (typed.empty())
            return std::nullopt;
        const std::optional<QString> text = typed.front();
        typed.pop_front();
        return text;
    }
    std::optional<QString> chooseSaveFile(const QString &title, const QString &suggested, const QString &) override
    {
        saveSuggestions.push_back(title + QLatin1Char('|') + suggested);
        return savePath;
    }

    // The texts of the messages shown.
    QStringList shownTexts() const
    {
        QStringList out;
        for (const ShownMessage &m : shown)
            out << m.text;
        return out;
    }
    // Each question as "title" LF "text".
    QStringList askedTexts() const
    {
        QStringList out;
        for (const Question &q : asked)
            out << q.title + QLatin1Char('\n') + q.text;
        return out;
    }
    // Each input box as "title" LF "prompt" LF "preset".
    QStringList inputTexts() const
    {
        QStringList out;
        for (const Input &i : inputs)
            out << i.title + QLatin1Char('\n') + i.prompt + QLatin1Char('\n') + i.preset;
        return out;
    }

    std::vector<ShownMessage> shown;
    std::vector<Question> asked;
    std::deque<bool> answers;
    std::vector<Input> inputs;
    std::deque<std::optional<QString>> typed;
    std::optional<QString> savePath;
    std::vector<QString> saveSuggestions;
};

// A file's list entry, "name|path".
inline QString EntryOf(const QString &path) { return store::ListEntry::ForFile(path).text(); }

// A path as the window forms entries from a drop: native separators.
inline QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// Sends a drag entering the widget and then its drop, as the file manager does; Qt
// delivers a drop only to the widget that accepted the drag.
inline bool DropUrls(QWidget *target, const QList<QUrl> &urls, QPoint at = QPoint(5, 5))
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

inline bool DropFiles(QWidget *target, const QStringList &paths, QPoint at = QPoint(5, 5))
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls.append(QUrl::fromLocalFile(p));
    return DropUrls(target, urls, at);
}

}  // namespace lumenra::testing
