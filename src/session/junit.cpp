/*
 * Builds the report as one string, a suite for each run, and writes it to disk in a single call.
 * add_suite makes either a lone error case, for a file that was not played, or a case for each
 * check, and passes outside text through xml_text.
 */
#include "session/junit.h"

#include "session/disk_files.h"

namespace kv20::session {

namespace {

// Text for an attribute or an element. XML 1.0 has no way at all to write most control bytes, so
// those become a visible \xNN rather than a file that no reader accepts.
std::string xml_text(const std::string& s) {
    std::string out;
    // The bytes are made printable first, then the markup characters are replaced, quotes
    // included, so the result fits an attribute as well as an element.
    for (char c : printable(s)) {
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

void add_suite(std::string& xml, const RunRecord& run) {
    const std::string file = xml_text(run.file);
    // The file itself stands as the one test, so a run without checks still shows up as an error.
    if (!run.error.empty()) {
        xml += "  <testsuite name=\"" + file + "\" tests=\"1\" failures=\"0\" errors=\"1\">\n";
        xml += "    <testcase name=\"" + file + "\" classname=\"" + file + "\">\n";
        xml += "      <error message=\"" + xml_text(run.error) + "\"/>\n";
        xml += "    </testcase>\n  </testsuite>\n";
        return;
    }
    const auto& checks = run.report.checks;
    int failures = 0;
    // Counted ahead, since the opening tag needs the number before the cases are written.
    for (const CheckResult& c : checks) failures += c.passed ? 0 : 1;
    xml += "  <testsuite name=\"" + file + "\" tests=\"" + std::to_string(checks.size()) +
           "\" failures=\"" + std::to_string(failures) + "\" errors=\"0\">\n";
    for (const CheckResult& c : checks) {
        const std::string name =
            file + ":" + std::to_string(c.line) + " " + std::string(verb_name(c.verb));
        xml += "    <testcase name=\"" + name + "\" classname=\"" + file + "\"";
        if (c.passed) {
            xml += "/>\n";
            continue;
        }
        // Built from the raw run.file: using file here would escape it twice, turning "a&b" into
        // "a&amp;amp;b".
        xml += ">\n      <failure message=\"" + xml_text(c.message) + "\">" +
               xml_text(run.file + ":" + std::to_string(c.line) + ": " + c.message) +
               "</failure>\n    </testcase>\n";
    }
    xml += "  </testsuite>\n";
}

}  // namespace

std::string junit_xml(const std::vector<RunRecord>& runs) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kv20\">\n";
    for (const RunRecord& run : runs) add_suite(xml, run);
    xml += "</testsuites>\n";
    return xml;
}

Status write_junit(const std::string& path, const std::vector<RunRecord>& runs) {
    return write_file_whole(path, junit_xml(runs));
}

}  // namespace kv20::session
