#pragma once

// Past a file-size limit (ulimit -f) the system stops a process that writes on, unless the process ignores SIGXFSZ;
// then the write fails with EFBIG and is reported like a full disk ("bestand te groot"), and nothing already
// confirmed is lost. Both programs call this at start, before anything is written.
void ReportFileSizeLimitAsError();
