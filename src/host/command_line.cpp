#include "host/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace kv20::host {

namespace {

// The keys are part of the help, so the manual page made from it lists them too.
const char* const DESCRIPTION =
    "Desktop simulator of the Korvantis Tarsilo KV-20 airspeed indicator.\n"
    "\n"
    "Keys in the window:\n"
    "  F1                 the instrument's F1 key\n"
    "  F2                 the instrument's F2 key\n"
    "  Return, Enter      push the knob\n"
    "  Right arrow        turn the knob clockwise\n"
    "  Left arrow         turn the knob anticlockwise\n"
    "  Tab                move the keyboard focus; on the slider, the arrows, Page Up/Down,\n"
    "                     Home and End move the sensor reading";

}  // namespace

QString program_version() {
    return QStringLiteral(KV20_VERSION);
}

CommandLineResult parse_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(DESCRIPTION));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption on(QStringLiteral("on"),
                                QStringLiteral("Switch the instrument on as the window opens."));
    const QCommandLineOption busy(
        QStringLiteral("busy-loop"),
        QStringLiteral("Run pass after pass without ever waiting, as the panel instrument does, "
                       "instead of resting while nothing changes (costs a processor core)."));
    parser.addOption(on);
    parser.addOption(busy);

    CommandLineResult result;
    const QString program = QStringLiteral("kv20");
    if (!parser.parse(arguments)) {
        result.done = true;
        result.exit_code = EXIT_USAGE;
        result.message =
            QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(program, parser.errorText());
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.done = true;
        // Without an application object the toolkit cannot know the program's name.
        result.message = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        return result;
    }
    if (parser.isSet(version)) {
        result.done = true;
        result.message = QStringLiteral("%1 %2\n").arg(program, program_version());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.done = true;
        result.exit_code = EXIT_USAGE;
        result.message = QStringLiteral("%1: Unexpected argument '%2'. Try '%1 --help'.\n")
                             .arg(program, parser.positionalArguments().first());
        return result;
    }
    result.options.switch_on = parser.isSet(on);
    result.options.busy_loop = parser.isSet(busy);
    return result;
}

}  // namespace kv20::host
