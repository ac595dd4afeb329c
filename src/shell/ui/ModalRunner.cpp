/*
 * Keeps one process-wide hook in a function-local static. exec calls the hook instead of the
 * dialog's modal loop whenever one is set; setting an empty hook restores QDialog::exec.
 */
#include "ModalRunner.h"

#include <QDialog>

namespace {
ModalRunner::Hook &hook()
{
    static ModalRunner::Hook h;
    return h;
}
} // namespace

int ModalRunner::exec(QDialog &dialog)
{
    // Any non-empty hook replaces the modal run completely, and its return value becomes the
    // dialog result.
    if (hook())
        return hook()(dialog);
    return dialog.exec();
}

void ModalRunner::setHook(Hook h)
{
    hook() = std::move(h);
}

bool ModalRunner::hasHook()
{
    return bool(hook());
}
