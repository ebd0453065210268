// A JUnit XML report of headless runs: one test suite per scenario file, one test case per check
// (named FILE:LINE and the verb), the way CI systems read test results.
#pragma once

#include <string>
#include <vector>

#include "session/result.h"
#include "session/session.h"

namespace kv20::session {

struct RunRecord {
    std::string file;
    std::string error;  // a file that could not be played: why (then report is empty)
    CheckReport report;
};

// The report as XML text.
std::string junit_xml(const std::vector<RunRecord>& runs);
// Writes it whole, or leaves what was there.
Status write_junit(const std::string& path, const std::vector<RunRecord>& runs);

}  // namespace kv20::session
