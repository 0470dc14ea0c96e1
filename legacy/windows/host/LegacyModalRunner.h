#pragma once
// Every modal dialog of the legacy windows runs through here, so that tests
// can work a dialog's controls and close it without a modal loop. The
// program runs the dialog's own modal loop; a test installs a runner.
class QDialog;

namespace legacy {

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Returns QDialog::Accepted, Rejected or the code the dialog ended with.
    virtual int RunModal(QDialog& dialog) = 0;
};

int RunModal(QDialog& dialog);
// Installs a runner (not owned); null restores the dialog's own loop.
ModalRunner* SetModalRunner(ModalRunner* runner);

} // namespace legacy
