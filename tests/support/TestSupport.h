#pragma once
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>

namespace kv {
class RecordingUiServices;
}

namespace kvtest {
// A folder under the test run's private temporary root; created on demand.
QString TempPath(const QString& name);
// The root that the test main created for this process (XDG_CONFIG_HOME lives below it).
QString TestRoot();
// The recording UI services the test main installed (Clear() it at the start of a test).
kv::RecordingUiServices& Ui();
// Where a test keeps what a person should look at (window grabs, printed
// pages): <build folder>/test-artifacts/<name>; the folder is created.
QString ArtifactPath(const QString& name);
// Runs `body` in a child process whose files may grow to `limit` bytes, with
// no core file. A write past the limit kills the child with SIGXFSZ, or with
// `killed` false fails as on a full disk. Returns the child's wait status
// (the exit code is `body`'s result), or -1 when no child could be made.
int RunWithFileSizeLimit(rlim_t limit, bool killed, const std::function<int()>& body);
// How such a child ended: killed by SIGXFSZ when `killed`, else exited with
// `exitCode`.
::testing::AssertionResult EndedAtTheLimit(int status, bool killed, int exitCode);
}
