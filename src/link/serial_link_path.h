// Whether `--serial PATH` may put its link at PATH.
//
//   const LinkPathCheck check = check_serial_link_path("/tmp/kv20-serial");
//   if (check.verdict == LinkPathVerdict::refuse) { print(check.reason); exit(2); }
//
// The rule: PATH may be absent (the link is created), or a symbolic link into /dev/pts/ whose
// terminal no longer exists (what a run that was killed leaves behind: the terminal vanishes with
// its program, so the link dangles), or whose terminal was made after the link (the number was
// handed out again to someone else); it is then replaced. Everything else is refused: a file, a
// folder, a device, a link to anything else, and a link to a terminal that is still open and as old
// as the link, which is another running simulator's port.
#pragma once

#include <string>

namespace kv20::link {

enum class LinkPathVerdict { create, replace, refuse };

struct LinkPathCheck {
    LinkPathVerdict verdict = LinkPathVerdict::refuse;
    std::string reason;  // why it is refused, naming PATH
};

LinkPathCheck check_serial_link_path(const std::string& path);

}  // namespace kv20::link
