/*
 * Ignores SIGXFSZ where the platform defines it; elsewhere does nothing.
 */
#include "files/FileSizeLimit.h"

#include <csignal>

void ReportFileSizeLimitAsError() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
