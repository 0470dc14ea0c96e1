#include "ViewDialogs.h"

namespace {
ViewDialogs CancellingDialogs;
ViewDialogs* Installed = nullptr;
} // namespace

ViewDialogs& ViewDialogService()
{
    return Installed ? *Installed : CancellingDialogs;
}

ViewDialogs* SetViewDialogService(ViewDialogs* dialogs)
{
    ViewDialogs* previous = Installed;
    Installed = dialogs;
    return previous;
}
