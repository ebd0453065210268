#include "formats/junit.h"

#include <unistd.h>

namespace kv20::session {

namespace {

// U+FFFE and U+FFFF, which UTF-8 writes as EF BF BE and EF BF BF: characters XML 1.0 forbids, as it
// forbids most control bytes.
bool not_an_xml_char(std::string_view s, std::size_t i) {
    return s.substr(i, 2) == "\xEF\xBF" && i + 2 < s.size() &&
           (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE;
}

// Text for an attribute or an element. XML 1.0 has no way at all to write most control bytes nor
// U+FFFE and U+FFFF, so those become a visible \xNN a byte rather than a file no reader accepts.
std::string xml_text(const std::string& s) {
    std::string out;
    const std::string shown = printable(s);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (not_an_xml_char(shown, i)) {
            out += static_cast<unsigned char>(shown[i + 2]) == 0xBE ? "\\xef\\xbf\\xbe"
                                                                    : "\\xef\\xbf\\xbf";
            i += 2;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Seconds with the thousandths the simulated clock can hold: "62.430".
std::string seconds(SimTime ms) {
    std::string thousandths = std::to_string(ms % 1000);
    thousandths.insert(0, 3 - thousandths.size(), '0');
    return std::to_string(ms / 1000) + "." + thousandths;
}

std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + xml_text(value) + "\"";
}

std::string attempts_text(const CheckResult& c) {
    return "tried " + std::to_string(c.attempts) +
           " times: " + (c.passed ? "passed after trying again" : "failed after trying again");
}

std::string suite_start(const RunRecord& run, std::size_t tests, int failures, int errors,
                        const std::string& hostname) {
    return "  <testsuite" + attribute("name", run.file) +
           attribute("tests", std::to_string(tests)) +
           attribute("failures", std::to_string(failures)) +
           attribute("errors", std::to_string(errors)) + attribute("skipped", "0") +
           attribute("time", seconds(run.took)) + attribute("timestamp", iso8601_local(run.began)) +
           attribute("hostname", hostname) + ">\n";
}

// Which student a lesson was played with (one lesson may be in a report once per student), and
// how many times a step was tried again.
std::string properties(const RunRecord& run) {
    std::string list;
    if (!run.student.empty()) {
        list += "      <property" + attribute("name", "student") + attribute("value", run.student) +
                "/>\n";
    }
    if (run.report.tries > 0) {
        list += "      <property" + attribute("name", "tries") +
                attribute("value", std::to_string(run.report.tries)) + "/>\n";
    }
    return list.empty() ? list : "    <properties>\n" + list + "    </properties>\n";
}

void add_suite(std::string& xml, const RunRecord& run, const std::string& hostname) {
    const std::string file = xml_text(run.file);
    if (!run.error.empty()) {
        xml += suite_start(run, 1, 0, 1, hostname) + properties(run);
        xml += "    <testcase name=\"" + file + "\" classname=\"" + file + "\" time=\"0.000\">\n";
        xml += "      <error" + attribute("message", run.error) + attribute("type", "bad file") +
               "/>\n";
        xml += "    </testcase>\n  </testsuite>\n";
        return;
    }
    const auto& checks = run.report.checks;
    int failures = 0;
    for (const CheckResult& c : checks) failures += c.passed ? 0 : 1;
    xml += suite_start(run, checks.size(), failures, 0, hostname) + properties(run);
    for (const CheckResult& c : checks) {
        const std::string name =
            file + ":" + std::to_string(c.line) + " " + std::string(verb_name(c.verb));
        xml += "    <testcase name=\"" + name + "\" classname=\"" + file + "\" time=\"" +
               seconds(c.took) + "\"";
        if (c.passed && c.hints.empty() && c.attempts == 1) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n";
        if (!c.passed) {
            xml += "      <failure" + attribute("message", c.message) +
                   attribute("type", std::string(verb_name(c.verb))) + ">" +
                   xml_text(run.file + ":" + std::to_string(c.line) + ": " + c.message) +
                   "</failure>\n";
        }
        // The hints a stuck student was shown while this wait waited, and the tries of its step.
        if (!c.hints.empty() || c.attempts > 1) {
            xml += "      <system-out>";
            if (c.attempts > 1) xml += xml_text(attempts_text(c)) + "\n";
            for (const ShownHint& hint : c.hints) {
                xml += xml_text("hint shown at " + format_time(hint.at) + " (line " +
                                std::to_string(hint.line) + "): " + hint.text) +
                       "\n";
            }
            xml += "</system-out>\n";
        }
        xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n";
}

}  // namespace

std::string iso8601_local(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string junit_xml(const std::vector<RunRecord>& runs, const std::string& hostname) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kv20\">\n";
    for (const RunRecord& run : runs) add_suite(xml, run, hostname);
    xml += "</testsuites>\n";
    return xml;
}

std::string this_host() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace kv20::session
