// The links' fields in the window's status bar, and the slider's note while FlightGear moves it.
#pragma once

namespace kv20::link {
class BenchLinks;
}

namespace kv20::host {

class MainWindow;

void show_links(MainWindow& window, link::BenchLinks& links);

}  // namespace kv20::host
