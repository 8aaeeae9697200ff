// The shared model and services of the collection windows.
#include "app/collect/collectsession.h"

#include "base/fspath.h"
#include "base/programfiles.h"

#include <QDir>

namespace lumenra::app {

CollectSession::CollectSession(const QString &programDir, Dialogs &dialogs)
    : programDir_(programDir), dialogs_(dialogs), opener_(&ownOpener_)
{
    collect::CollectEnvironment env;
    env.programDir = programDir;
    env.settingsFile = settingsFile();
    env.messages = &dialogs_;
    engine_ = std::make_unique<collect::CollectEngine>(env);
    context.programDir = programDir;
    context.clock = env.clock;
    engine_->state().testResult = extract::kTestResultHeading + QStringLiteral("\r\n");
}

CollectSession::~CollectSession() = default;

QString CollectSession::settingsFile() const { return QDir(ToFsPath(programDir_)).filePath(SettingsFileName()); }

void CollectSession::setOpener(Opener *opener) { opener_ = opener ? opener : &ownOpener_; }

void CollectSession::showMessage(const QString &text, MessageIcon icon) { dialogs_.show(icon, kNoticeTitle, text); }

void CollectSession::openSafely(const QString &target)
{
    if (target.trimmed().isEmpty())
        return;
    if (const std::optional<QUrl> url = SafeOpenTarget(target)) {
        opener_->open(*url);
        return;
    }
    showMessage(kRefusedOpenMessage + QStringLiteral("\r\n") + target, MessageIcon::Warning);
}

}  // namespace lumenra::app
