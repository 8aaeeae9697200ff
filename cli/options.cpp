// The option parser of every lumenra-cli command.
#include "cli/options.h"

#include "cli/clitext.h"

#include <utility>

namespace lumenra::cli {

namespace {

const Option *Find(const std::vector<Option> &options, QStringView name, bool takesValue)
{
    for (const Option &o : options)
        if (o.takesValue == takesValue && o.name == name)
            return &o;
    return nullptr;
}

}  // namespace

bool IsHelpWord(QStringView word) { return word == opt::kHelp || word == opt::kHelpShort; }

Option FlagOption(QStringView name, bool &target)
{
    return {name, false, [&target](const QString &) {
                target = true;
                return QString();
            }};
}

Option IgnoredFlag(QStringView name)
{
    return {name, false, [](const QString &) { return QString(); }};
}

Option ValueOption(QStringView name, QString &target)
{
    return {name, true, [&target](const QString &value) {
                target = value;
                return QString();
            }};
}

Option ListOption(QStringView name, QStringList &target)
{
    return {name, true, [&target](const QString &value) {
                target.append(value);
                return QString();
            }};
}

Option WholeNumberOption(QStringView name, int least, int &target)
{
    return {name, true, [name, least, &target](const QString &value) {
                bool ok = false;
                const int n = value.toInt(&ok);
                if (!ok || n < least)
                    return CliText::tr("option %1 needs a whole number of at least %2: %3")
                        .arg(name.toString())
                        .arg(least)
                        .arg(value);
                target = n;
                return QString();
            }};
}

Option CheckedOption(QStringView name, std::function<QString(const QString &value)> take)
{
    return {name, true, std::move(take)};
}

ParsedOptions ParseOptions(const QStringList &args, const std::vector<Option> &options, const Operands &operands)
{
    ParsedOptions r;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (IsHelpWord(a)) {
            r.help = true;
            return r;
        }
        const bool optionWord = a.startsWith(u'-') && !(operands.take && a.size() == 1);
        if (!optionWord) {
            if (operands.take)
                r.error = operands.take(a);
            else
                r.error =
                    (operands.refusal.isEmpty() ? CliText::tr("unexpected argument: %1") : operands.refusal).arg(a);
            if (!r.error.isEmpty())
                return r;
            continue;
        }
        if (const Option *flag = Find(options, a, false)) {
            r.error = flag->take(QString());
            if (!r.error.isEmpty())
                return r;
            continue;
        }
        // "--name=value" carries its value; "--name value" takes the next word.
        const qsizetype eq = a.indexOf(u'=');
        const bool joined = a.startsWith(u"--") && eq > 2;
        const QStringView name = joined ? QStringView(a).left(eq) : QStringView(a);
        const Option *option = Find(options, name, true);
        if (!option) {
            r.error = CliText::tr("unknown option: %1").arg(a);
            return r;
        }
        QString value;
        if (joined) {
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            r.error = CliText::tr("option %1 needs a value").arg(name.toString());
            return r;
        }
        if (value.isEmpty()) {
            r.error = CliText::tr("option %1 needs a non-empty value").arg(name.toString());
            return r;
        }
        r.error = option->take(value);
        if (!r.error.isEmpty())
            return r;
    }
    return r;
}

}  // namespace lumenra::cli
