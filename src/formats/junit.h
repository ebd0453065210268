// A JUnit XML report of headless runs: one test suite per scenario file, one test case per check
// (named FILE:LINE and the verb), the way CI systems read test results.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "formats/check_report.h"

namespace kv20::session {

struct RunRecord {
    std::string file;
    std::string error;  // a file that could not be played: why (then report is empty)
    CheckReport report;
    SimTime took = 0;       // simulated time the run lasted
    std::time_t began = 0;  // when the run began (a file not played: when it was read)
    std::string student;    // the student's file played beside the lesson, if any
};

// The report as XML text, as strict readers want it: every suite with its counts, its simulated
// time, the local time it began (ISO 8601, no zone, as Ant writes it) and the machine it ran on;
// every case with its time, every failure with its verb as type and its message.
std::string junit_xml(const std::vector<RunRecord>& runs, const std::string& hostname);
// The name of this machine, as a report says where it ran ("localhost" when it has none).
std::string this_host();
// "2024-05-01T14:03:59": the local time, as a report's timestamp.
std::string iso8601_local(std::time_t time);

}  // namespace kv20::session
