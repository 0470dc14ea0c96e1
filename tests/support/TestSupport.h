#pragma once
#include <QString>

namespace kvtest {
// A folder under the test run's private temporary root; created on demand.
QString TempPath(const QString& name);
// The root that the test main created for this process (XDG_CONFIG_HOME lives below it).
QString TestRoot();
}
