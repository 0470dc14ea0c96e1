#include "TestSupport.h"
#include <QDir>

namespace kvtest {
QString TestRoot()
{
    return QString::fromLocal8Bit(qgetenv("KV_TEST_ROOT"));
}
QString ArtifactPath(const QString& name)
{
    const QString folder = QStringLiteral(KV_ARTIFACT_DIR);
    QDir().mkpath(folder);
    return folder + "/" + name;
}
QString TempPath(const QString& name)
{
    QString p = TestRoot() + "/" + name;
    QDir().mkpath(p);
    return p;
}
}
