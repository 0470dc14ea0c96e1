#pragma once
// The update wizard's texts from its string table, as Qt strings.
#include "UpdateStrings.h"
#include "WinTypes.h"
#include <QString>

namespace kv::update {

// The text of `id` in the current language; "%1" and "%2" become the arguments.
QString UpdateText(UINT id, const QString& arg1 = QString(), const QString& arg2 = QString());

} // namespace kv::update
