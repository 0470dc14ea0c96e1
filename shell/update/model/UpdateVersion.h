#pragma once
// Version texts of the update check: the program's "1.1.4.37", a device's
// "2.01" or "---". They are compared as numbers; texts with three or more
// whole-number parts on both sides are compared part by part, because the
// single number cannot tell "1.1.4.100" from a larger "1.1.4.37".
#include <QString>

namespace kv::update {

// The number of a version text: "%lf.%lf" read in the C format. One number:
// that number, except that 99.99 < n <= 655.35 counts as 0 (an unprogrammed
// device); two numbers: first + second / 10000; nothing readable (nor
// "nan" or "inf"): -1.
double ParseVersion(const QString& text);

// -1, 0 or 1 as a is older than, as new as or newer than b.
int CompareVersions(const QString& a, const QString& b);

} // namespace kv::update
