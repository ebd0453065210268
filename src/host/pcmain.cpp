// The KV-20 simulator: the instrument in its window.
#include "host/application.h"

int main(int argc, char** argv) {
    return kv20::host::run_application(argc, argv);
}
