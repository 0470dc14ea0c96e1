/*
 * Loads the id's string and formats it with both arguments, converting through std::string.
 */
#include "UpdateText.h"
#include "Strings.h"

namespace kv::update {

QString UpdateText(UINT id, const QString& arg1, const QString& arg2)
{
    return QString::fromStdString(kv::FormatMessageText(kv::LoadString(id), arg1.toStdString(), arg2.toStdString()));
}

} // namespace kv::update
