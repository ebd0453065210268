// What the program does with a command line, as the tests compare it: it ends at once, printing
// a message with its exit code (help, version, a mistake), or goes on with the options.
#pragma once

#include <QString>
#include <QStringList>

#include "host/command_line.h"

namespace kv20::host {

struct ProgramAnswer {
    bool done = false;
    int exit_code = 0;
    QString message;  // as printed: "kv20: ... Try 'kv20 --help'.\n" for a mistake
    CommandLine options;
};

inline ProgramAnswer answer_to(const QStringList& arguments) {
    const Result<CommandLine> parsed = parse_command_line(arguments);
    ProgramAnswer answer;
    if (!parsed) {
        answer.done = true;
        answer.exit_code = EXIT_USAGE;
        answer.message = QStringLiteral("kv20: %1\n").arg(QString::fromStdString(parsed.error()));
        return answer;
    }
    answer.options = *parsed;
    answer.done = !parsed->answer.isEmpty();
    answer.message = parsed->answer;
    return answer;
}

}  // namespace kv20::host
