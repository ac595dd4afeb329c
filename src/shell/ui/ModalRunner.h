#pragma once

#include <functional>

class QDialog;

// Shows a dialog modally. Tests install a hook that fills and answers the dialog instead of
// running its modal loop; every modal dialog of the program is shown through here.
class ModalRunner
{
public:
    using Hook = std::function<int(QDialog &dialog)>;

    // The hook's answer when one is installed, else QDialog::exec().
    static int exec(QDialog &dialog);
    static void setHook(Hook hook);
    static bool hasHook();
};
