/*
 * Sends each modal dialog to the one installed runner when there is one, else to QDialog::exec;
 * SetModalRunner swaps the runner and returns the previous one.
 */
#include "LegacyModalRunner.h"

#include <QDialog>

namespace legacy {

namespace {
ModalRunner* Installed = nullptr;
}

int RunModal(QDialog& dialog)
{
    if (Installed)
        return Installed->RunModal(dialog);
    return dialog.exec();
}

ModalRunner* SetModalRunner(ModalRunner* runner)
{
    ModalRunner* previous = Installed;
    Installed = runner;
    return previous;
}

} // namespace legacy
