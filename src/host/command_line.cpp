/*
 * Turns argv into a CommandLine or a refusal with its reason, and leaves the printing to its
 * caller. command_line_arguments() decodes argv without losing a byte, parse_command_line() reads
 * the result through the OPTIONS table, and argument_bytes() gives file names their bytes back.
 * Help and version are answered first; then values and combinations of options are checked, many
 * of them hanging on whether --headless and --run come together. The first thing wrong ends the
 * parsing, so later checks may count on earlier ones.
 */
#include "host/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <string_view>

#include "formats/scenario.h"
#include "link/host_port.h"
#include "link/sensor_sources.h"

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
    "                     Home and End move the sensor reading\n"
    "  Ctrl+P             pause or resume the clock (keys still act)\n"
    "  Ctrl+1, 2, 3       run the clock at x1, x10, x60\n"
    "  Ctrl+R             start or stop recording the session\n"
    "  Ctrl+Shift+R       start or end making a lesson by doing it: captions typed in its\n"
    "                     box become say steps, each input a wait for what it made appear;\n"
    "                     saved as kv20-lesson-N.scenario and .student in the current folder\n"
    "  Ctrl+S             save the LCD as a PNG in the current folder\n"
    "  Ctrl+Shift+C       copy the LCD to the clipboard";

// The lone surrogates that stand for bytes outside UTF-8 (0x80 to 0xFF; ASCII is always UTF-8).
constexpr char16_t ESCAPED_BYTE = 0xDC00;

// The length of the well-formed UTF-8 character at bytes[at], or 0, as the scenario reader
// tells them: only what UTF-8 allows is decoded.
std::size_t utf8_sequence(std::string_view bytes, std::size_t at) {
    // The cast matters: where char is signed, a byte such as 0xC3 is negative and would pass as
    // ASCII.
    return static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : session::utf8_length(bytes, at);
}

}  // namespace

// Builds one string per argument, the program's name included, since the parser skips the first. A
// byte that is not UTF-8 becomes a lone low surrogate, which decoded UTF-8 cannot contain: the
// bytes 61 FF 62 become 'a', 0xDC00 + 0xFF = 0xDCFF, 'b', and argument_bytes() can tell the middle
// one apart.
QStringList command_line_arguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string_view bytes(argv[i]);
        QString text;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = utf8_sequence(bytes, at);
            if (n == 0) {
                text += QChar(ESCAPED_BYTE + static_cast<unsigned char>(bytes[at]));
                // One byte only: the next may begin a well-formed character.
                ++at;
                continue;
            }
            text += QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(n));
            at += n;
        }
        arguments << text;
    }
    return arguments;
}

// Undoes command_line_arguments(): 0xDCFF gives 0xDCFF - 0xDC00 = 0xFF again and the rest becomes
// UTF-8, so a file name keeps the bytes the user gave, whatever its encoding.
std::string argument_bytes(const QString& argument) {
    std::string bytes;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t unit = argument[i].unicode();
        if (unit >= ESCAPED_BYTE + 0x80 && unit <= ESCAPED_BYTE + 0xFF) {
            bytes += static_cast<char>(unit - ESCAPED_BYTE);
            continue;
        }
        // A surrogate pair is converted and skipped as a whole. U+1F480 is 0xD83D 0xDC80, and its
        // second half alone would pass the test above as the raw byte 0x80.
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < argument.size() &&
                          argument[i + 1].isLowSurrogate();
        bytes += argument.mid(i, pair ? 2 : 1).toStdString();
        if (pair) ++i;
    }
    return bytes;
}

QString program_version() {
    return QStringLiteral(KV20_VERSION);
}

namespace {

// A null second field makes a flag; otherwise it names the value in the help. A new row is
// accepted by the parser and listed at once, but has an effect only when parse_command_line()
// reads its name.
constexpr OptionRow OPTIONS[] = {
    {"on", nullptr, "Switch the instrument on as the window opens."},
    {"busy-loop", nullptr,
     "Run pass after pass without ever waiting, as the panel instrument does, instead of "
     "resting while nothing changes (costs a processor core)."},
    {"serial", "path",
     "Send the telemetry records on a pseudo-terminal in raw mode, with a symbolic link to it at "
     "<path> (e.g. /tmp/kv20-serial) for other programs to open."},
    {"serial-tcp", "[host:]port",
     "Send the same records to every client of a TCP port (host 127.0.0.1 unless given)."},
    {"flightgear", "address",
     "Take the airspeed from FlightGear: from its web server's WebSocket with ws://host:port "
     "(FlightGear started with --httpd=port; nothing to copy), or from its generic protocol "
     "(kv20.xml) on a UDP port (host 127.0.0.1 unless given)."},
    {"run", "FILE", "Play the scenario FILE on the simulated clock."},
    {"headless", nullptr,
     "With --run: play it without a window, as fast as possible; exit 0 when every check held, 1 "
     "when one failed, 2 for a bad file. With --on instead: run the instrument in real time "
     "without a display, for its links, until interrupted."},
    {"gif", "FILE", "With --headless --run: write the run as an animated GIF."},
    {"record", "FILE",
     "Record every input as a scenario into FILE (Ctrl+R stops and restarts); with --headless "
     "and one --run, the run as it plays."},
    {"rate", "FACTOR",
     "Run the simulated clock FACTOR times as fast as real time (for example 10 or 60)."},
    {"gif-scale", "N", "With --gif: pixels of the GIF per pixel of the LCD, 1 to 8 (default 2)."},
    {"student", "FILE",
     "With --headless, after a --run: give the inputs of FILE to that lesson as a student's "
     "hands would, while it waits for them; each --run may have its own (--run L1 --student S1 "
     "--run L2 --student S2 --report R.xml)."},
    {"lines", "FILE",
     "Write every telemetry line into FILE with its simulated time (\"12.0 FF 5 1 80 64 0 64\")."},
    {"report", "FILE",
     "With --headless: write a JUnit XML report into FILE, one test case per check."},
};

}  // namespace

// Views the static table, so the span stays valid for the whole run.
std::span<const OptionRow> command_line_options() {
    return OPTIONS;
}

Result<CommandLine> parse_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(DESCRIPTION));
    // Makes -on mean --on; Qt's default would read it as the two short options -o and -n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const OptionRow& row : OPTIONS) {
        const QString name = QString::fromLatin1(row.name);
        const QString text = QString::fromLatin1(row.help);
        parser.addOption(row.value == nullptr
                             ? QCommandLineOption(name, text)
                             : QCommandLineOption(name, text, QString::fromLatin1(row.value)));
    }
    // All three helpers look options up by their names in OPTIONS. For a repeated option, value()
    // gives the last one and values() gives them all in order.
    const auto set = [&parser](const char* name) {
        return parser.isSet(QString::fromLatin1(name));
    };
    const auto value = [&parser](const char* name) {
        return parser.value(QString::fromLatin1(name));
    };
    const auto values = [&parser](const char* name) {
        return parser.values(QString::fromLatin1(name));
    };

    CommandLine result;
    const QString program = QStringLiteral("kv20");
    // Both places are filled in one call, so a %1 within why, which may quote the user's words, is
    // left as typed.
    const auto refuse = [&](const QString& why) -> Result<CommandLine> {
        return failure(QStringLiteral("%2 Try '%1 --help'.").arg(program, why).toStdString());
    };
    // parse() reports an error instead of ending the program as process() would. It comes before
    // the help, so an unknown option is refused even next to --help.
    if (!parser.parse(arguments)) return refuse(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the toolkit cannot know the program's name.
        result.answer = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        // Answered before the checks below, so --headless --help gives the help though --headless
        // alone is refused.
        return result;
    }
    if (parser.isSet(version)) {
        result.answer = QStringLiteral("%1 %2\n").arg(program, program_version());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    }
    result.switch_on = set("on");
    result.busy_loop = set("busy-loop");
    result.links.serial_path = value("serial");
    // set() tells an empty path from an option not given, which value() alone cannot.
    if (set("serial") && result.links.serial_path.isEmpty()) {
        return refuse(QStringLiteral("--serial needs a path."));
    }
    if (set("serial-tcp")) {
        const link::HostPort where = link::parse_host_port(value("serial-tcp").toStdString());
        if (!where.ok) {
            return refuse(
                QStringLiteral("--serial-tcp: %1.").arg(QString::fromStdString(where.error)));
        }
        result.links.serial_tcp = where;
    }
    // May be given several times: the sources keep the order of the command line, and one bad
    // address refuses them all.
    for (const QString& address : values("flightgear")) {
        if (const kv20::Status ok = link::check_source_address(address.toStdString()); !ok) {
            return refuse(
                QStringLiteral("--flightgear: %1.").arg(QString::fromStdString(ok.error())));
        }
        result.links.sources.push_back(address.toStdString());
    }
    // An empty name would be no file at all: a run of nothing, or output silently not written.
    for (const char* file : {"run", "gif", "record", "student", "lines", "report"}) {
        for (const QString& name : values(file)) {
            if (name.isEmpty()) {
                return refuse(
                    QStringLiteral("--%1 needs a file name.").arg(QString::fromLatin1(file)));
            }
        }
    }
    // Holds the last --run when there are several. Several are refused below unless the play is
    // headless, and that path takes run_files instead.
    result.run_file = argument_bytes(value("run"));
    for (const QString& file : values("run")) result.run_files.push_back(argument_bytes(file));
    // A --student goes with the --run just before it: a course pairs each lesson with its
    // student, in one call and one report.
    const QStringList run_names = values("run");
    const QStringList student_names = values("student");
    QStringList paired;  // the student of each --run so far, empty for none
    qsizetype students_seen = 0;
    // optionNames() lists the options as they came, repeats included, which values() for one name
    // cannot show. With --run A --run B --student S, paired grows to two empty entries and S fills
    // the last, so student_files becomes {"", "S"}, one entry per --run.
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("run")) {
            paired.append(QString());
            continue;
        }
        if (name != QLatin1String("student")) continue;
        // The nth "student" among the option names is the nth in student_names, as both follow the
        // command line.
        const QString& file = student_names[students_seen++];
        if (paired.isEmpty()) {
            return refuse(QStringLiteral("--student '%1' has no --run before it: write it after "
                                         "the --run of its lesson.")
                              .arg(file));
        }
        // An empty entry can only mean no student yet, as empty file names were refused above.
        if (!paired.last().isEmpty()) {
            return refuse(QStringLiteral("--run '%1' has two students, '%2' and '%3': each "
                                         "--student goes with the --run just before it.")
                              .arg(run_names[paired.size() - 1], paired.last(), file));
        }
        paired.last() = file;
    }
    for (const QString& file : paired) result.student_files.push_back(argument_bytes(file));
    result.lines_file = argument_bytes(value("lines"));
    result.report_file = argument_bytes(value("report"));
    result.headless = set("headless");
    result.gif_file = argument_bytes(value("gif"));
    result.record_file = argument_bytes(value("record"));
    if (set("rate")) {
        bool number = false;
        result.rate = value("rate").toDouble(&number);
        constexpr double fastest = 1000;
        if (!number || !(result.rate > 0) || result.rate > fastest) {
            return refuse(QStringLiteral("Bad --rate '%1': a factor above 0, at most 1000.")
                              .arg(value("rate")));
        }
    }
    // A file played at full speed without a window. The checks that follow, and run_application(),
    // split on this case.
    const bool fast = result.headless && !result.run_file.empty();
    if (result.headless && !fast && !set("on")) {
        return refuse(QStringLiteral(
            "--headless needs --run FILE, or --on to run the instrument in real time."));
    }
    if (set("gif") && !fast) {
        return refuse(QStringLiteral("--gif needs --headless and --run FILE."));
    }
    if (fast && result.links.any()) {
        return refuse(QStringLiteral(
            "--headless --run plays the file as fast as it can, which no peer of --serial, "
            "--serial-tcp or --flightgear can follow; leave out --run to run in real time."));
    }
    if (fast && (set("on") || set("busy-loop") || set("rate"))) {
        return refuse(QStringLiteral(
            "--headless --run plays the file alone: --on, --busy-loop and --rate need the "
            "real-time clock."));
    }
    if (fast && set("record") && result.run_files.size() > 1) {
        return refuse(QStringLiteral("--record goes with one --run."));
    }
    // Reached with --headless --on only, as a headless play with --busy-loop was refused above.
    if (result.headless && set("busy-loop")) {
        return refuse(QStringLiteral("--busy-loop needs the window."));
    }
    if (set("gif-scale")) {
        bool number = false;
        result.gif_scale = value("gif-scale").toInt(&number);
        // 2.5 fails in toInt(), 0 and 9 fail the range. A bad scale is reported before a missing
        // --gif.
        if (!number || result.gif_scale < 1 || result.gif_scale > 8) {
            return refuse(QStringLiteral("Bad --gif-scale '%1': a whole number from 1 to 8.")
                              .arg(value("gif-scale")));
        }
        if (!set("gif")) return refuse(QStringLiteral("--gif-scale needs --gif."));
    }
    // Several files without fast can only mean the window: every name is non-empty here, so
    // --headless would have made fast true.
    if (result.run_files.size() > 1 && !fast) {
        return refuse(QStringLiteral("The window plays one --run; several need --headless."));
    }
    // Only headless plays get this far with several files.
    if (result.run_files.size() > 1 && set("gif")) {
        return refuse(QStringLiteral("--gif goes with one --run."));
    }
    if ((set("report") || set("student")) && !fast) {
        return refuse(QStringLiteral("--report and --student need --headless and --run FILE."));
    }
    return result;
}

}  // namespace kv20::host
