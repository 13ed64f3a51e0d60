/*
 * Reads the main window's command line before any Qt application exists, deciding among help,
 * version, a refusal with the parser's error, or a run. Arguments pass through QCommandLineParser
 * as Latin-1, so file names come back with their bytes. Qt's own options are declared only so that
 * the parser accepts them; afterwards they are rebuilt, with a single dash, into a separate
 * argument list for the Qt application, and the positional arguments become the files.
 */
#include "app/window_command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace norvaldi {

namespace {

// Qt's own options that a user or a session manager may give the program; Qt takes them
// from the arguments the Qt application gets.
struct TQtOption {
    // Decides whether the option is declared with a value name, which AppendQtOption later reads
    // to know whether values follow it.
    const char* name;
    bool takesValue;
};
constexpr TQtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"geometry", true},
    {"title", true},           {"icon", true},
    {"display", true},         {"name", true},
    {"session", true},         {"style", true},
    {"stylesheet", true},      {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},
};

// Arguments pass through the parser as Latin-1, one character per byte, so that a file
// name comes back with exactly its bytes whatever its encoding.
QString FromBytes(const char* argument) { return QString::fromLatin1(argument); }
std::string ToBytes(const QString& argument) { return argument.toLatin1().toStdString(); }

class TWindowOptions {
public:
    TWindowOptions() {
        // "-style" as Qt writes its options, and "--help" as everybody else does.
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Help and version are declared first, so they and Qt's options share one parser and one
        // error check.
        parser_.addOption(help_);
        parser_.addOption(version_);
        for (const TQtOption& option : kQtOptions) {
            QCommandLineOption qtOption(QString::fromLatin1(option.name));
            if (option.takesValue) qtOption.setValueName(QStringLiteral("value"));
            parser_.addOption(qtOption);
            qtOptions_.push_back(qtOption);
        }
    }

    TWindowCommandLine Read(int argc, const char* const* argv) {
        QStringList arguments;
        // argv[0] is passed as well, because the parser treats the first argument as the program's
        // name and skips it.
        for (int i = 0; i < argc; ++i) arguments << FromBytes(argv[i]);
        TWindowCommandLine commandLine;
        // An unknown option or one missing its value fails here, and the error text goes back out
        // as bytes.
        if (!parser_.parse(arguments)) {
            commandLine.Action = TWindowCommandLine::TAction::Refuse;
            commandLine.Error = ToBytes(parser_.errorText());
            return commandLine;
        }
        // When both are given, help wins over version.
        if (parser_.isSet(help_)) {
            commandLine.Action = TWindowCommandLine::TAction::ShowHelp;
        } else if (parser_.isSet(version_)) {
            commandLine.Action = TWindowCommandLine::TAction::ShowVersion;
        }
        // The program's name comes first, as the Qt application expects argv; an empty argv gets
        // "norvaldi" instead.
        commandLine.QtArguments.push_back(argc > 0 ? argv[0] : "norvaldi");
        for (const QCommandLineOption& option : qtOptions_) AppendQtOption(option, commandLine.QtArguments);
        for (const QString& file : parser_.positionalArguments()) commandLine.Files.push_back(ToBytes(file));
        return commandLine;
    }

private:
    void AppendQtOption(const QCommandLineOption& option, std::vector<std::string>& qtArguments) const {
        if (!parser_.isSet(option)) return;
        // The single name is given one dash whether it came as "-style" or "--style"; an option
        // given twice, as in "-style a -style b", yields "-style", "a", "-style", "b".
        const std::string name = "-" + ToBytes(option.names().front());
        if (option.valueName().isEmpty()) {
            qtArguments.push_back(name);
            return;
        }
        for (const QString& value : parser_.values(option)) {
            qtArguments.push_back(name);
            qtArguments.push_back(ToBytes(value));
        }
    }

    QCommandLineParser parser_;
    QCommandLineOption help_{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version_{{QStringLiteral("v"), QStringLiteral("version")}};
    std::vector<QCommandLineOption> qtOptions_;
};

}  // namespace

TWindowCommandLine ReadWindowCommandLine(int argc, const char* const* argv) {
    // A fresh parser for each call, so nothing parsed before is still set.
    return TWindowOptions().Read(argc, argv);
}

std::string WindowHelpText() {
    return "Usage: norvaldi [OPTION...] [FILE...]\n"
           "Shows the batch tagger, which rewrites the text chunks of PNG files for a kind of\n"
           "handset. Its Tool button opens the icon tool for the handsets' icon sheets.\n"
           "\n"
           "FILE is listed in the tagger's window, selected; an .sli icon file opens on the\n"
           "icon tool's A5503SA page instead (the last one, when several are given), and a\n"
           "folder lists the PNG files directly inside it, sorted by name.\n"
           "\n"
           "  -h, --help      print this help and exit\n"
           "  -v, --version   print the program's name and version and exit\n"
           "  --              every argument that follows is a file\n"
           "\n"
           "Qt's standard options, such as -platform NAME and -style NAME, are taken as well.\n";
}

}  // namespace norvaldi
