#pragma once
#include <QString>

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
}
