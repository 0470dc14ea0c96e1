#pragma once
// Qt's own texts (the file, print and page dialogs) in the user's language,
// from the translations of Qt that the system provides, beside the programs'
// own texts. The programs' message boxes keep the program's language for
// their buttons (UiServices.h).
#include <QLocale>

namespace kv {

// Puts Qt's translations for `locale` in place of those of an earlier call.
// False when the system has none for it: Qt's texts are then its English.
bool UseQtTranslations(const QLocale& locale = QLocale());

} // namespace kv
