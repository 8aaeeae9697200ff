#pragma once
// The one option parser of lumenra-cli and the names of its options. A command lists
// the options it takes, each with what to do with it; the parser walks the arguments in
// order, so the first wrong word is the one reported. Nothing here touches files.
//
//   QString root;
//   bool json = false;
//   const ParsedOptions p = ParseOptions(args, {ValueOption(opt::kRoot, root), FlagOption(opt::kJson, json)});
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace lumenra::cli {

// Every option name of every command, written once.
namespace opt {
inline constexpr QStringView kHelp = u"--help";
inline constexpr QStringView kHelpShort = u"-h";
inline constexpr QStringView kVersion = u"--version";
inline constexpr QStringView kRoot = u"--root";
inline constexpr QStringView kSeries = u"--series";
inline constexpr QStringView kString = u"--string";
inline constexpr QStringView kUnrelated = u"--unrelated";
inline constexpr QStringView kSync = u"--sync";
inline constexpr QStringView kWorkers = u"--workers";
inline constexpr QStringView kCreateStore = u"--create-store";
inline constexpr QStringView kBackups = u"--backups";
inline constexpr QStringView kQuiet = u"--quiet";
inline constexpr QStringView kJson = u"--json";
inline constexpr QStringView kDryRun = u"--dry-run";
inline constexpr QStringView kRule = u"--rule";
inline constexpr QStringView kProgramDir = u"--program-dir";
inline constexpr QStringView kSource = u"--source";
inline constexpr QStringView kImportDzh = u"--import-dzh";
inline constexpr QStringView kImportTdx = u"--import-tdx";
inline constexpr QStringView kName = u"--name";
inline constexpr QStringView kKind = u"--kind";
inline constexpr QStringView kDataNumber = u"--data-number";
inline constexpr QStringView kDataName = u"--data-name";
inline constexpr QStringView kOut = u"--out";
inline constexpr QStringView kPages = u"--pages";
inline constexpr QStringView kNumber = u"--number";
inline constexpr QStringView kType = u"--type";
inline constexpr QStringView kList = u"--list";
inline constexpr QStringView kRun = u"--run";
inline constexpr QStringView kForce = u"--force";
inline constexpr QStringView kCsv = u"--csv";
}  // namespace opt

// True for "--help" and "-h".
bool IsHelpWord(QStringView word);

// One option of a command. A flag stands alone ("--json"); a value option takes the
// next word or the part after "=" ("--root DIR", "--root=DIR"), which must not be empty.
// take gets the value (empty for a flag) and returns the usage error, or an empty text.
struct Option {
    QStringView name;
    bool takesValue = false;
    std::function<QString(const QString &value)> take;
};

Option FlagOption(QStringView name, bool &target);
// A flag the command accepts and ignores.
Option IgnoredFlag(QStringView name);
// The last value given wins.
Option ValueOption(QStringView name, QString &target);
// Every value given, in order.
Option ListOption(QStringView name, QStringList &target);
// A whole number of at least least.
Option WholeNumberOption(QStringView name, int least, int &target);
Option CheckedOption(QStringView name, std::function<QString(const QString &value)> take);

// What a command does with the words that are no option: take returns the usage error or
// an empty text. A command that takes none refuses them with refusal ("%1" the word), by
// default "unexpected argument: %1".
struct Operands {
    std::function<QString(const QString &word)> take;
    QString refusal;
};

struct ParsedOptions {
    bool help = false;  // "--help" or "-h" came before any error
    QString error;      // the usage error; empty when the arguments were good
    bool ok() const { return !help && error.isEmpty(); }
};

// Parses the arguments after the command word. A word beginning with "-" is an option
// (a lone "-" is an operand of a command that takes operands); the rest are operands.
ParsedOptions ParseOptions(const QStringList &args, const std::vector<Option> &options, const Operands &operands = {});

}  // namespace lumenra::cli
