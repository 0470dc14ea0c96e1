#include "UpdateVersion.h"
#include "CNumber.h"
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::update {

double ParseVersion(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    double first = 0.0;
    double second = 0.0;
    // The C reading also takes "nan" and "inf", which are no version: a
    // service's "NAN" would otherwise compare equal to every version.
    switch (kv::ScanC(bytes.constData(), "%lf.%lf", &first, &second)) {
    case 1:
        if (!std::isfinite(first))
            return -1.0;
        return first > 99.99 && first <= 655.35 ? 0.0 : first;
    case 2:
        if (!std::isfinite(first) || !std::isfinite(second))
            return -1.0;
        return first + second / 10000.0;
    default:
        return -1.0;
    }
}

namespace {

// The whole-number parts of a text like "1.1.4.100"; empty unless the text
// has at least three and nothing else.
std::vector<unsigned long long> WholeNumberParts(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    std::vector<unsigned long long> numbers;
    if (parts.size() < 3)
        return numbers;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 18)
            return {};
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return {};
        numbers.push_back(p.toULongLong());
    }
    return numbers;
}

} // namespace

int CompareVersions(const QString& a, const QString& b)
{
    const std::vector<unsigned long long> pa = WholeNumberParts(a);
    const std::vector<unsigned long long> pb = WholeNumberParts(b);
    if (!pa.empty() && !pb.empty()) {
        const std::size_t n = std::max(pa.size(), pb.size());
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned long long x = i < pa.size() ? pa[i] : 0;
            const unsigned long long y = i < pb.size() ? pb[i] : 0;
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }
    const double x = ParseVersion(a);
    const double y = ParseVersion(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace kv::update
